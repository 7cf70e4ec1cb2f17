#include "features/auth/data/datasources/auth_remote_data_source_impl.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "core/storage/preference_store.h"
#include "core/storage/secure_store.h"
#include "core/utils/logging.h"

#include <QUuid>

namespace {

const QString kDeviceIdKey = QStringLiteral("device_id");

// A JSON scalar as the text the server meant (17 → "17").
QString jsonText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<long long>());
    if (value.is_number_unsigned())
        return QString::number(value.get<unsigned long long>());
    if (value.is_number_float())
        return QString::number(value.get<double>(), 'g', 17);
    return QString::fromStdString(value.dump());
}

// The answer's "message" when the body is an object holding one.
std::optional<QString> bodyMessage(const Json& body)
{
    if (body.is_object() && body.contains("message") && !body["message"].is_null())
        return jsonText(body["message"]);
    return std::nullopt;
}

ServerException fromHttpFailure(const HttpFailure& failure)
{
    const auto status = failure.statusCode();
    if (status && (*status == 401 || *status == 422)) {
        const Json body = failure.response ? failure.response->body : Json();
        return ServerException(bodyMessage(body).value_or(
                                   QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة")),
                               401);
    }
    // Too many attempts: the server's own words say when to try again (not a
    // connection problem).
    if (status && *status == 429) {
        const Json body = failure.response ? failure.response->body : Json();
        return ServerException(bodyMessage(body).value_or(
                                   QStringLiteral("محاولات دخول كثيرة، حاول مرة أخرى بعد قليل")),
                               429);
    }
    QString detail;
    if (const auto* server = failure.errorAs<ServerException>())
        detail = server->message;
    else if (failure.description && !failure.description->isEmpty())
        detail = *failure.description;
    else
        detail = QStringLiteral("تأكد من صحة الرابط أو جودة الإنترنت");
    return ServerException(QStringLiteral("خطأ في الاتصال: ") + detail);
}

} // namespace

AuthRemoteDataSourceImpl::AuthRemoteDataSourceImpl(std::shared_ptr<HttpClient> client,
                                                   std::shared_ptr<PreferenceStore> preferences,
                                                   std::shared_ptr<SecureStore> tokenStore)
    : m_client(std::move(client)), m_preferences(std::move(preferences)), m_tokenStore(std::move(tokenStore))
{
}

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
        if (response.statusCode != 200 && response.statusCode != 201)
            co_return false;

        if (!response.body.is_object())
            throw std::runtime_error("answer is not an object");
        const Json& data = response.body.contains("data") && !response.body["data"].is_null()
                               ? response.body["data"]
                               : response.body;
        if (!data.is_object())
            throw std::runtime_error("\"data\" is not an object");
        if (!data.contains("token") || data["token"].is_null())
            throw ServerException(QStringLiteral("لم يتم إرسال توكن من السيرفر"));
        if (!data["token"].is_string())
            throw std::runtime_error("token is not a text");
        const QString token = QString::fromStdString(data["token"].get<std::string>());

        QString storedDevice = deviceId;
        if (data.contains("device") && data["device"].is_object() && data["device"].contains("id")
            && !data["device"]["id"].is_null())
            storedDevice = jsonText(data["device"]["id"]);

        co_await m_tokenStore->write(SecureStore::authTokenKey, token);
        co_await m_preferences->setString(kDeviceIdKey, storedDevice);
        qCInfo(lcAuth).noquote() << "✅ [Auth] signed in";
        co_return true;
    } catch (const ServerException&) {
        throw;
    } catch (const HttpFailure& failure) {
        throw fromHttpFailure(failure);
    } catch (const std::exception& error) {
        throw ServerException(QStringLiteral("حدث خطأ غير متوقع: ") + QString::fromLocal8Bit(error.what()));
    }
}

QCoro::Task<> AuthRemoteDataSourceImpl::logout()
{
    try {
        co_await m_client->post(QStringLiteral("/api/logout"));
    } catch (...) {
        // Signing out never fails: the token is removed locally anyway.
        qCInfo(lcAuth).noquote() << "ℹ️ [Auth] server sign-out not confirmed";
    }
}
