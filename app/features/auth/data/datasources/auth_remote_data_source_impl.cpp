/*
 * Signs in against the server and signs out. `login` takes the stored device id (creating one on
 * first use), posts it with the credentials, reads the reply through `SignInAnswer::read`, then
 * stores the token in SecureStore and the device id, user name and role in PreferenceStore. A name
 * or role missing from the reply removes the stored one, so values from an earlier account do not
 * linger. HTTP failures and other exceptions leave `login` as ServerException. `logout` ignores
 * server errors and clears the name and role.
 */
#include "features/auth/data/datasources/auth_remote_data_source_impl.h"

#include "core/network/server_error.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "core/storage/preference_store.h"
#include "core/storage/secure_store.h"
#include "core/utils/logging.h"
#include "features/auth/data/datasources/sign_in_answer.h"

#include <QUuid>

namespace {

// `logout` never removes this key, so the device id is kept across sign-outs.
const QString kDeviceIdKey = QStringLiteral("device_id");
// The signed-in user's display name (not a secret: it is on screen).
const QString kUserNameKey = QStringLiteral("user_name");
const QString kUserRoleKey = QStringLiteral("user_role");

// The answer's "message" when the body is an object holding one.
std::optional<QString> bodyMessage(const Json& body)
{
    if (body.is_object() && body.contains("message") && !body["message"].is_null())
        return jsonScalarText(body["message"]);
    return std::nullopt;
}

ServerException fromHttpFailure(const HttpFailure& failure)
{
    const auto status = failure.statusCode();
    // 422 is reported as 401 too, so callers treat both as wrong credentials; the server's message
    // is used when the body has one.
    if (status && (*status == 401 || *status == 422)) {
        const Json body = failure.response ? failure.response->body : Json();
        return ServerException(bodyMessage(body).value_or(
                                   QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة")),
                               401, errorCodeOf(failure));
    }
    // Too many attempts: the server's own words say when to try again (not a
    // connection problem).
    if (status && *status == 429) {
        const Json body = failure.response ? failure.response->body : Json();
        return ServerException(bodyMessage(body).value_or(
                                   QStringLiteral("محاولات دخول كثيرة، حاول مرة أخرى بعد قليل")),
                               429, ErrorCode::throttled);
    }
    QString detail;
    // The detail is taken from the server's exception message, else a non-empty failure
    // description, else a fixed hint.
    if (const auto* server = failure.errorAs<ServerException>())
        detail = server->message;
    else if (failure.description && !failure.description->isEmpty())
        detail = *failure.description;
    else
        detail = QStringLiteral("تأكد من صحة الرابط أو جودة الإنترنت");
    // These failures carry no status code.
    return ServerException(QStringLiteral("خطأ في الاتصال: ") + detail, std::nullopt, errorCodeOf(failure));
}

} // namespace

AuthRemoteDataSourceImpl::AuthRemoteDataSourceImpl(std::shared_ptr<HttpClient> client,
                                                   std::shared_ptr<PreferenceStore> preferences,
                                                   std::shared_ptr<SecureStore> tokenStore)
    : m_client(std::move(client)), m_preferences(std::move(preferences)), m_tokenStore(std::move(tokenStore))
{
}

// The first call creates a random UUID without braces and stores it; later calls return the stored
// value. A stored empty string counts as none.
QCoro::Task<QString> AuthRemoteDataSourceImpl::_deviceIdentity()
{
    if (auto stored = m_preferences->getString(kDeviceIdKey); stored && !stored->isEmpty())
        co_return *stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces);
    co_await m_preferences->setString(kDeviceIdKey, created);
    co_return created;
}

QCoro::Task<bool> AuthRemoteDataSourceImpl::login(QString username, QString password)
{
    try {
        const QString deviceId = co_await _deviceIdentity();
        Json body;
        body["username"] = username.toStdString();
        body["password"] = password.toStdString();
        body["device_id"] = deviceId.toStdString();
        // Fixed values the server expects from every client.
        body["device_name"] = "iOS Device";
        body["platform"] = "android";

        const HttpResponse response = co_await m_client->post(QStringLiteral("/api/login"), std::move(body));
        // Another success status returns false before anything is stored.
        if (response.statusCode != 200 && response.statusCode != 201)
            co_return false;

        const SignInAnswer answer = SignInAnswer::read(response.body);
        // A device id sent by the server replaces the local one, so the next sign-in sends the
        // server's id.
        const QString storedDevice = answer.deviceId.value_or(deviceId);

        // The token is written only after the answer has parsed; an answer without a token throws
        // before any storage is touched.
        co_await m_tokenStore->write(SecureStore::authTokenKey, answer.token);
        co_await m_preferences->setString(kDeviceIdKey, storedDevice);
        if (answer.userName)
            co_await m_preferences->setString(kUserNameKey, *answer.userName);
        else
            co_await m_preferences->remove(kUserNameKey);
        if (answer.role)
            co_await m_preferences->setString(kUserRoleKey, *answer.role);
        else
            co_await m_preferences->remove(kUserRoleKey);
        qCInfo(lcAuth).noquote() << "✅ [Auth] signed in";
        co_return true;
    } catch (const ServerException&) {
        throw;
    } catch (const HttpFailure& failure) {
        throw fromHttpFailure(failure);
    } catch (const std::exception& error) {
        // Covers the `runtime_error`s that `SignInAnswer::read` throws for malformed answers.
        throw ServerException(QStringLiteral("حدث خطأ غير متوقع: ") + QString::fromLocal8Bit(error.what()));
    }
}

QCoro::Task<> AuthRemoteDataSourceImpl::logout()
{
    try {
        // The reply is ignored; only whether the call throws matters, and even that is swallowed.
        co_await m_client->post(QStringLiteral("/api/logout"));
    } catch (...) {
        // Signing out never fails: the token is removed locally anyway.
        qCInfo(lcAuth).noquote() << "ℹ️ [Auth] server sign-out not confirmed";
    }
    // Name and role are cleared even when the server did not confirm the sign-out.
    co_await m_preferences->remove(kUserNameKey);
    co_await m_preferences->remove(kUserRoleKey);
}

QString AuthRemoteDataSourceImpl::signedInUserName() const
{
    // Empty when no sign-in since the last sign-out stored a name.
    return m_preferences->getString(kUserNameKey).value_or(QString());
}

QString AuthRemoteDataSourceImpl::signedInRole() const
{
    return m_preferences->getString(kUserRoleKey).value_or(QString());
}
