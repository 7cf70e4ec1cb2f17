/*
 * Maps unsuccessful HTTP answers and transport failures to the data layer's exception kinds,
 * carried inside an HttpFailure. onResponse builds the exception from the status and the body.
 * onError relabels failures where the server was unreachable as NoInternetException and passes
 * every other kind through unchanged.
 */
#include "core/network/error_interceptor.h"

namespace {

HttpErrorObject errorForStatus(int code, const Json& body)
{
    if (code == 422)
        return ValidationException();
    if (code == 429)
        return RateLimitException();
    QString message = QStringLiteral("خطأ في الخادم (") + QString::number(code) + QStringLiteral(").");
    // A "message" field in the body replaces the default text, which names the status code. A
    // non-string value is shown as its JSON text; for example, {"message": ["a","b"]} yields
    // ["a","b"].
    if (body.is_object()) {
        const auto it = body.find("message");
        if (it != body.end() && !it->is_null()) {
            message = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                      : QString::fromStdString(it->dump());
        }
    }
    return ServerException(message, code);
}

} // namespace

QCoro::Task<std::optional<HttpFailure>> ErrorInterceptor::onResponse(const HttpRequest& request,
                                                                     const HttpResponse& response)
{
    const int code = response.statusCode;
    // The auth hook has dealt with the server's 401; another host's is an error.
    if ((code >= 200 && code <= 299) || (code == 401 && !request.isElsewhere()))
        co_return std::nullopt;
    co_return HttpFailure(request, HttpFailureKind::badResponse, response,
                          errorForStatus(code, response.body));
}

QCoro::Task<HttpFailure> ErrorInterceptor::onError(HttpFailure failure)
{
    switch (failure.kind) {
    case HttpFailureKind::connectionError:
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
        // The response is dropped here, which is what the connectivity probe reads as "no answer".
        co_return HttpFailure(failure.request, failure.kind, std::nullopt, NoInternetException());
    // Answers of 500 and above arrive here as badResponse from the transport and keep their kind,
    // response and description.
    default:
        co_return failure;
    }
}
