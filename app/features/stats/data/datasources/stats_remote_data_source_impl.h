#pragma once

#include "features/stats/data/datasources/stats_remote_data_source.h"

#include "core/network/http_request.h"
#include "core/network/http_response.h"

#include <memory>
#include <optional>

class HttpClient;

class StatsRemoteDataSourceImpl : public StatsRemoteDataSource {
public:
    explicit StatsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client);

    // GET "/api/reports/dashboard" with "period" and, for one stage,
    // "stage_id"; the report under "data", or the body itself.
    QCoro::Task<AppStats> getStats(QString period, std::optional<qint64> stageId) override;

    // Reads a report answer's body (apart from the request, for the tests
    // and the fuzzer): "data" when it is there and not null, else the body;
    // throws ServerException when that is not an object.
    static AppStats readAnswer(const Json& body, const QString& period, std::optional<qint64> stageId);

private:
    // Sends the request; a failed request becomes ServerException with the
    // answer's "message", or the client's description, or a fixed text.
    QCoro::Task<HttpResponse> _call(HttpRequest request);

    std::shared_ptr<HttpClient> m_client;
};
