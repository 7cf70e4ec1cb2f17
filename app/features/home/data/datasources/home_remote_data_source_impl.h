#pragma once

#include "features/home/data/datasources/home_remote_data_source.h"

#include "core/network/json.h"

#include <memory>

class HttpClient;

class HomeRemoteDataSourceImpl : public HomeRemoteDataSource {
public:
    explicit HomeRemoteDataSourceImpl(std::shared_ptr<HttpClient> client);

    // GET "/api/dashboard"; the figures under "data", or the body itself.
    QCoro::Task<HomeStats> getDashboardStats() override;

    // Reads a dashboard answer's body (kept apart from the request for the
    // tests and the fuzzer): the object under "data" when it is there and
    // not null, else the body; throws ServerException when that is not an
    // object, HomeStatsFormatException when HomeStats refuses it.
    static HomeStats readAnswer(const Json& body);

private:
    std::shared_ptr<HttpClient> m_client;
};
