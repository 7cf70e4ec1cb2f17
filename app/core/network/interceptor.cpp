/*
 * Default hook bodies: add nothing, accept every answer, and return each failure unchanged.
 */
#include "core/network/interceptor.h"

QCoro::Task<> Interceptor::onRequest(HttpRequest&)
{
    co_return;
}

QCoro::Task<std::optional<HttpFailure>> Interceptor::onResponse(const HttpRequest&, const HttpResponse&)
{
    co_return std::nullopt;
}

QCoro::Task<HttpFailure> Interceptor::onError(HttpFailure failure)
{
    co_return failure;
}
