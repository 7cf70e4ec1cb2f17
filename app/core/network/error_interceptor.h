#pragma once

#include "core/network/interceptor.h"

// Turns unsuccessful answers below 500 into the exception kinds (422
// ValidationException, 429 RateLimitException, others ServerException with
// the server's message) and connection failures and time-outs into
// NoInternetException.
class ErrorInterceptor : public Interceptor {
public:
    QCoro::Task<std::optional<HttpFailure>> onResponse(const HttpRequest& request,
                                                       const HttpResponse& response) override;
    QCoro::Task<HttpFailure> onError(HttpFailure failure) override;
};
