#include "features/stats/data/datasources/stats_remote_data_source_impl.h"

#include "core/network/server_error.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "core/system_lists/app_constants_manager.h"
#include "core/utils/json_text.h"
#include "features/students/domain/entities/educational_stage.h"

namespace {

const QString fetchErrorMessage = QStringLiteral("خطأ في جلب الإحصائيات من الخادم");
const QString allStages = QStringLiteral("الكل");

} // namespace

StatsRemoteDataSourceImpl::StatsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

std::optional<qint64> StatsRemoteDataSourceImpl::_getStageId(const QString& stage)
{
    if (stage == allStages)
        return std::nullopt;
    for (const Json& cached : AppConstantsManager::stages()) {
        if (!cached.is_object() || jsonText(jsonMember(cached, "name")) != stage)
            continue;
        const Json& id = jsonMember(cached, "id");
        if (id.is_null())
            return std::nullopt;
        if (!id.is_number_integer())
            throw AppStatsFormatException("a cached stage id is not a whole number");
        return id.get<qint64>();
    }
    for (const EducationalStage& known : educationalStages()) {
        if (known.name == stage)
            return known.id;
    }
    return std::nullopt;
}

AppStats StatsRemoteDataSourceImpl::readAnswer(const Json& body, const QString& period, const QString& stage)
{
    const Json& data = jsonMember(body, "data");
    const Json& payload = data.is_null() ? body : data;
    if (!payload.is_object())
        throw ServerException(fetchErrorMessage);
    return AppStats::fromJson(payload, period, stage);
}

QCoro::Task<AppStats> StatsRemoteDataSourceImpl::getStats(QString period, QString stage)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/reports/dashboard");
    request.query.append({QStringLiteral("period"), period});
    if (const std::optional<qint64> stageId = _getStageId(stage))
        request.query.append({QStringLiteral("stage_id"), QString::number(*stageId)});

    const HttpResponse response = co_await _call(std::move(request));
    co_return readAnswer(response.body, period, stage);
}

QCoro::Task<HttpResponse> StatsRemoteDataSourceImpl::_call(HttpRequest request)
{
    try {
        co_return co_await m_client->send(std::move(request));
    } catch (const HttpFailure& failure) {
        QString message;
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
