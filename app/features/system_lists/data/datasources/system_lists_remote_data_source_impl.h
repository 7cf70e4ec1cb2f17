#pragma once

#include "features/system_lists/data/datasources/system_lists_remote_data_source.h"

#include "core/network/json.h"

#include <memory>

class HttpClient;
struct HttpRequest;

class SystemListsRemoteDataSourceImpl : public SystemListsRemoteDataSource {
public:
    // Every new section is made for this many students.
    static constexpr int sectionCapacity = 30;

    explicit SystemListsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client);

    QCoro::Task<SystemLists> fetchAll(bool quiet) override;
    QCoro::Task<> addSection(QString name, qint64 gradeId) override;
    QCoro::Task<> addSector(QString name) override;
    QCoro::Task<> deleteSection(qint64 id) override;
    QCoro::Task<> deleteSector(qint64 id) override;

private:
    // Sends the request; any failure becomes a ServerException with the
    // server's message when it gave one.
    QCoro::Task<> _call(QString method, QString path, Json body = nullptr);

    std::shared_ptr<HttpClient> m_client;
};
