#pragma once

#include "core/network/interceptor.h"

#include <memory>

class SecureStore;
class SessionEvents;

// Adds the session token to every request to the school server and ends
// the session on its 401 answer (requests to other hosts are left alone): the token is removed (nothing else), `sessionEvents` reports
// sessionEnded() (the application shows the sign-in screen), and the request
// fails with UnauthenticatedException.
class AuthInterceptor : public Interceptor {
public:
    explicit AuthInterceptor(std::shared_ptr<SecureStore> tokenStore,
                             std::shared_ptr<SessionEvents> sessionEvents = {});

    QCoro::Task<> onRequest(HttpRequest& request) override;
    QCoro::Task<std::optional<HttpFailure>> onResponse(const HttpRequest& request,
                                                       const HttpResponse& response) override;

private:
    std::shared_ptr<SecureStore> _tokenStore;
    std::shared_ptr<SessionEvents> _sessionEvents;
};
