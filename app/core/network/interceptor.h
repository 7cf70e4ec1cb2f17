#pragma once

#include "core/network/http_failure.h"
#include "core/network/http_request.h"
#include "core/network/http_response.h"

#include <QCoroTask>

#include <optional>

// A hook of the HTTP client. Hooks run in the order they were added:
//  - onRequest before sending (it may add headers);
//  - onResponse for every answer with a status below 500: return nothing to
//    pass the answer on, or a failure to reject the request (the hooks after
//    it then see neither the answer nor the failure);
//  - onError for every failure of the transport and for answers of 500 or
//    more: return the failure to pass on, changed or not.
// The defaults pass everything on unchanged.
class Interceptor {
public:
    virtual ~Interceptor() = default;

    virtual QCoro::Task<> onRequest(HttpRequest& request);
    virtual QCoro::Task<std::optional<HttpFailure>> onResponse(const HttpRequest& request,
                                                               const HttpResponse& response);
    virtual QCoro::Task<HttpFailure> onError(HttpFailure failure);
};
