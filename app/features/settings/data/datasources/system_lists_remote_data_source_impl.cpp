/*
 * Sends the section and sector edits as POST or DELETE requests through the shared HttpClient.
 * Each public method only chooses the verb, the path and the body. _call runs the request, turns
 * any failure into a single ServerException carrying the best message it can find, and logs it.
 */
#include "features/settings/data/datasources/system_lists_remote_data_source_impl.h"

#include "core/network/server_error.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "core/utils/logging.h"

namespace {

// Bodies are built outside the coroutines: g++ 12 cannot keep an
// initializer list in a coroutine frame.
Json sectionBody(const QString& name, const Json& gradeId, int capacity)
{
    return Json{{"name", name.toStdString()}, {"grade_id", gradeId}, {"capacity", capacity}};
}

Json sectorBody(const QString& name)
{
    return Json{{"name", name.toStdString()}};
}

} // namespace

SystemListsRemoteDataSourceImpl::SystemListsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::addSection(QString name, Json gradeId)
{
    co_await _call(QStringLiteral("POST"), QStringLiteral("/api/sections"), sectionBody(name, gradeId, sectionCapacity));
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::addSector(QString name)
{
    co_await _call(QStringLiteral("POST"), QStringLiteral("/api/transportation-sectors"), sectorBody(name));
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::deleteSection(qint64 id)
{
    // The id is written into the path in decimal, e.g. 7 gives "/api/sections/7"; no body is
    // passed.
    co_await _call(QStringLiteral("DELETE"), QStringLiteral("/api/sections/") + QString::number(id));
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::deleteSector(qint64 id)
{
    co_await _call(QStringLiteral("DELETE"), QStringLiteral("/api/transportation-sectors/") + QString::number(id));
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::_call(QString method, QString path, Json body)
{
    QString message;
    ErrorCode code = ErrorCode::none;
    try {
        // Any verb other than DELETE is sent as a POST with the body.
        if (method == QStringLiteral("DELETE"))
            co_await m_client->del(path);
        else
            co_await m_client->post(path, std::move(body));
        co_return;
    } catch (const HttpFailure& failure) {
        const Json* body = failure.response ? &failure.response->body : nullptr;
        // Message order: first a string "message" in the failure's answer body, then the text of a
        // ServerException the failure wraps, then its description, then what(). For example, a
        // refusal answered with {"message": "..."} shows those words.
        if (body && body->is_object() && body->contains("message") && (*body)["message"].is_string())
            message = QString::fromStdString((*body)["message"].get<std::string>());
        else if (const auto* server = failure.errorAs<ServerException>())
            message = server->message;
        else
            message = failure.description.value_or(QString::fromUtf8(failure.what()));
        code = errorCodeOf(failure);
    } catch (const std::exception& error) {
        // A failure that is not an HttpFailure keeps code none, so the settings screen's
        // refusalText falls back to its general text.
        message = QString::fromUtf8(error.what());
    }
    qCWarning(lcSettings).noquote() << "⚠️ [Lists]" << method << path << "failed:" << message;
    throw ServerException(message, std::nullopt, code);
}
