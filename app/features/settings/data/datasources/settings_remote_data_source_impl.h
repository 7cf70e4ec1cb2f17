#pragma once

#include "features/settings/data/datasources/settings_remote_data_source.h"

#include <QString>

#include <memory>

class HttpClient;

class SettingsRemoteDataSourceImpl : public SettingsRemoteDataSource {
public:
    static inline const QString path = QStringLiteral("/api/settings/late-payers");
    static inline const QString fetchErrorMessage = QStringLiteral("فشل في جلب إعدادات المتأخرين من الخادم");
    static inline const QString saveErrorMessage = QStringLiteral("فشل في حفظ الإعدادات الجديدة");

    explicit SettingsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client);

    // GET: the answer's "data" when present and not null, else the body.
    QCoro::Task<Json> getLatePayersSettings() override;
    // POST {"late_days_threshold": days, "late_max_paid_amount": amount as a
    // real}; any success status will do, the body is not read.
    QCoro::Task<> updateLatePayersSettings(qint64 days, double amount) override;

    // Reads an answer's body (kept apart from the request for the tests and
    // the fuzzer): the conditions object, or ServerException when it is not
    // an object.
    static Json readAnswer(const Json& body);

private:
    std::shared_ptr<HttpClient> m_client;
};
