#include "core/network/auth_interceptor.h"

#include "core/network/session_events.h"
#include "core/storage/secure_store.h"
#include "core/utils/logging.h"

AuthInterceptor::AuthInterceptor(std::shared_ptr<SecureStore> tokenStore,
                                 std::shared_ptr<SessionEvents> sessionEvents)
    : _tokenStore(std::move(tokenStore)), _sessionEvents(std::move(sessionEvents))
{
}

QCoro::Task<> AuthInterceptor::onRequest(HttpRequest& request)
{
    // The token is for the school server only.
    if (request.isElsewhere())
        co_return;
    // Read on every request, so a sign-in or sign-out counts from the next one.
    const std::optional<QString> token = co_await _tokenStore->read(SecureStore::authTokenKey);
    if (token && !token->isEmpty())
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
}

QCoro::Task<std::optional<HttpFailure>> AuthInterceptor::onResponse(const HttpRequest& request,
                                                                    const HttpResponse& response)
{
    // Another host's 401 says nothing about the session with the school server.
    if (response.statusCode != 401 || request.isElsewhere())
        co_return std::nullopt;

    // Only the session ends: the device identity and the cached lists stay.
    co_await _tokenStore->remove(SecureStore::authTokenKey);
    if (!request.options.quiet)
        qCInfo(lcHttp).noquote() << "🔒 [HTTP] 401 on" << request.path << "- session ended";
    if (_sessionEvents)
        Q_EMIT _sessionEvents->sessionEnded();
    co_return HttpFailure(request, HttpFailureKind::badResponse, response, UnauthenticatedException());
}
