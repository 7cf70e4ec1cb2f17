#pragma once

#include "core/network/interceptor.h"

#include <memory>

class SecureStore;

// Adds the session token to every request and ends the session on a 401
// answer: the token is removed (nothing else), the sign-in screen is shown
// when a screen is mounted, and the request fails with
// UnauthenticatedException.
class AuthInterceptor : public Interceptor {
public:
    explicit AuthInterceptor(std::shared_ptr<SecureStore> tokenStore);

    QCoro::Task<> onRequest(HttpRequest& request) override;
    QCoro::Task<std::optional<HttpFailure>> onResponse(const HttpRequest& request,
                                                       const HttpResponse& response) override;

private:
    std::shared_ptr<SecureStore> _tokenStore;
};
