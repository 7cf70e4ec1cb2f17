/*
 * Fetches the dashboard figures through HttpClient and turns every failure into ServerException.
 * HTTP failures keep their status and error code; a body of the wrong shape or any other exception
 * gets a generic message.
 */
#include "features/home/data/datasources/home_remote_data_source_impl.h"

#include "core/network/server_error.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "core/utils/logging.h"

namespace {

const QString fetchErrorMessage = QStringLiteral("خطأ في جلب الإحصائيات من الخادم");

} // namespace

HomeRemoteDataSourceImpl::HomeRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

HomeStats HomeRemoteDataSourceImpl::readAnswer(const Json& body)
{
    const Json* payload = &body;
    if (body.is_object()) {
        // For {"data": null, ...}, or for a body without "data", the body itself is read.
        if (const auto data = body.find("data"); data != body.end() && !data->is_null())
            payload = &*data;
    }
    if (!payload->is_object())
        throw ServerException(fetchErrorMessage);
    return HomeStats::fromJson(*payload);
}

QCoro::Task<HomeStats> HomeRemoteDataSourceImpl::getDashboardStats()
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/dashboard");
    try {
        const HttpResponse response = co_await m_client->send(std::move(request));
        co_return readAnswer(response.body);
    } catch (const HttpFailure& failure) {
        // The message is never shown (the cached figures are), so it is the
        // client's own description, without a status.
        throw ServerException(failure.description.value_or(fetchErrorMessage), failure.statusCode(), errorCodeOf(failure));
    } catch (const ServerException&) {
        // Rethrown unchanged, so readAnswer's ServerException keeps its message.
        throw;
    } catch (const std::exception& error) {
        qCWarning(lcHome).noquote() << "⚠️ [Home] unreadable dashboard answer:" << error.what();
        throw ServerException(QStringLiteral("خطأ غير متوقع: ") + QString::fromUtf8(error.what()));
    }
}
