#include "core/network/auth_interceptor.h"

#include "core/storage/secure_store.h"
#include "core/utils/logging.h"
#include "core/utils/navigator_access.h"

namespace {
const QString kTokenKey = QStringLiteral("auth_token");
}

AuthInterceptor::AuthInterceptor(std::shared_ptr<SecureStore> tokenStore)
    : _tokenStore(std::move(tokenStore))
{
}

QCoro::Task<> AuthInterceptor::onRequest(HttpRequest& request)
{
    // Read on every request, so a sign-in or sign-out counts from the next one.
    const std::optional<QString> token = co_await _tokenStore->read(kTokenKey);
    if (token && !token->isEmpty())
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
}

QCoro::Task<std::optional<HttpFailure>> AuthInterceptor::onResponse(const HttpRequest& request,
                                                                    const HttpResponse& response)
{
    if (response.statusCode != 401)
        co_return std::nullopt;

    // Only the session ends: the device identity and the cached lists stay.
    co_await _tokenStore->remove(kTokenKey);
    qCInfo(lcHttp).noquote() << "🔒 [HTTP] 401 on" << request.path << "- session ended";
    if (NavigatorAccess::hasMountedScreen())
        NavigatorAccess::go(QStringLiteral("/login"));
    co_return HttpFailure(request, HttpFailureKind::badResponse, response, UnauthenticatedException());
}
