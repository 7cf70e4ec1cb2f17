/*
 * Talks to the late-payer conditions endpoint through the shared HttpClient: one GET, whose answer
 * readAnswer unwraps, and one POST of the two values. Both log the cause of any failure and turn
 * it into a ServerException with a fixed message. Only a validation refusal on save passes the
 * server's own reason through.
 */
#include "features/settings/data/datasources/settings_remote_data_source_impl.h"

#include "core/network/http_failure.h"
#include "core/network/server_error.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "core/utils/logging.h"

namespace {

// Built outside the coroutine: g++ 12 cannot keep an initializer list in a
// coroutine frame.
Json conditionsBody(qint64 days, double amount)
{
    return Json{{"late_days_threshold", days}, {"late_max_paid_amount", amount}};
}

} // namespace

SettingsRemoteDataSourceImpl::SettingsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

Json SettingsRemoteDataSourceImpl::readAnswer(const Json& body)
{
    const Json* payload = &body;
    // Example: {"data": {"late_days_threshold": 60}} yields the inner object; {"data": null} or a
    // body without "data" is used whole; an array body throws.
    if (body.is_object()) {
        if (const auto data = body.find("data"); data != body.end() && !data->is_null())
            payload = &*data;
    }
    if (!payload->is_object())
        throw ServerException(fetchErrorMessage);
    return *payload;
}

QCoro::Task<Json> SettingsRemoteDataSourceImpl::getLatePayersSettings()
{
    try {
        const HttpResponse response = co_await m_client->get(path);
        co_return readAnswer(response.body);
    } catch (const std::exception& error) {
        qCWarning(lcSettings).noquote() << "⚠️ [Settings] reading the late-payer conditions failed:" << error.what();
    }
    // Reached only when a step above threw, including readAnswer's refusal, so callers see the
    // fixed fetch message whatever the cause was.
    throw ServerException(fetchErrorMessage);
}

QCoro::Task<> SettingsRemoteDataSourceImpl::updateLatePayersSettings(qint64 days, double amount)
{
    QString message = saveErrorMessage;
    ErrorCode code = ErrorCode::none;
    try {
        co_await m_client->post(path, conditionsBody(days, amount));
        co_return;
    } catch (const HttpFailure& failure) {
        qCWarning(lcSettings).noquote() << "⚠️ [Settings] saving the late-payer conditions failed:" << failure.what();
        code = errorCodeOf(failure);
        // A refusal with its reason (a field out of range) says it; no
        // connection or a server error keeps the general text.
        if (failure.response && code == ErrorCode::validation)
            message = errorMessageOf(failure.response->body, saveErrorMessage);
    } catch (const std::exception& error) {
        qCWarning(lcSettings).noquote() << "⚠️ [Settings] saving the late-payer conditions failed:" << error.what();
    }
    // The error code travels with the message even when the text stays general; an exception that
    // is not an HttpFailure keeps code none.
    throw ServerException(message, std::nullopt, code);
}
