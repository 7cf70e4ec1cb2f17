/*
 * Fetches the dashboard report over HttpClient and turns it into AppStats. getStats builds the GET
 * request and its query, _call sends it and turns any HttpFailure into ServerException, and
 * readAnswer picks the report out of the body for AppStats::fromJson. A format error raised by
 * fromJson is not caught here and reaches the caller as AppStatsFormatException.
 */
#include "features/stats/data/datasources/stats_remote_data_source_impl.h"

#include "core/network/server_error.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "core/utils/json_text.h"

namespace {

const QString fetchErrorMessage = QStringLiteral("خطأ في جلب الإحصائيات من الخادم");

} // namespace

StatsRemoteDataSourceImpl::StatsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

AppStats StatsRemoteDataSourceImpl::readAnswer(const Json& body, const QString& period,
                                               std::optional<qint64> stageId)
{
    const Json& data = jsonMember(body, "data");
    // The two body shapes give the same result, for example {"overview":{...}} and
    // {"data":{"overview":{...}}}.
    const Json& payload = data.is_null() ? body : data;
    if (!payload.is_object())
        throw ServerException(fetchErrorMessage);
    return AppStats::fromJson(payload, period, stageId);
}

QCoro::Task<AppStats> StatsRemoteDataSourceImpl::getStats(QString period, std::optional<qint64> stageId)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/reports/dashboard");
    request.query.append({QStringLiteral("period"), period});
    if (stageId)
        request.query.append({QStringLiteral("stage_id"), QString::number(*stageId)});

    const HttpResponse response = co_await _call(std::move(request));
    co_return readAnswer(response.body, period, stageId);
}

QCoro::Task<HttpResponse> StatsRemoteDataSourceImpl::_call(HttpRequest request)
{
    try {
        co_return co_await m_client->send(std::move(request));
    } catch (const HttpFailure& failure) {
        QString message;
        // The server's "message" is tried only when the failed answer has an object body, and then
        // the client's description is not consulted even if "message" is missing. An empty message
        // at the end falls back to the fixed fetch error text.
        if (failure.response && failure.response->body.is_object()) {
            const Json& text = jsonMember(failure.response->body, "message");
            if (!text.is_null())
                message = jsonText(text);
        } else if (failure.description) {
            message = *failure.description;
        }
        throw ServerException(message.isEmpty() ? fetchErrorMessage : message, failure.statusCode(), errorCodeOf(failure));
    }
}
