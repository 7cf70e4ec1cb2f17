/*
 * Implements the exception the HTTP client throws. The constructor moves in the request, the
 * optional answer, the kind, the error object set by the hooks and the description. Two helpers
 * read the status and raise the attached error again. what() rebuilds its text on each call into a
 * mutable member, so the returned pointer stays valid until the next call or until the object is
 * destroyed.
 */
#include "core/network/http_failure.h"

const char* httpFailureKindName(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::connectionTimeout: return "connectionTimeout";
    case HttpFailureKind::sendTimeout: return "sendTimeout";
    case HttpFailureKind::receiveTimeout: return "receiveTimeout";
    case HttpFailureKind::connectionError: return "connectionError";
    case HttpFailureKind::badResponse: return "badResponse";
    case HttpFailureKind::cancelled: return "cancelled";
    case HttpFailureKind::other: return "other";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "other";
}

HttpFailure::HttpFailure(HttpRequest request, HttpFailureKind kind,
                         std::optional<HttpResponse> response, HttpErrorObject error,
                         std::optional<QString> description)
    : request(std::move(request))
    , response(std::move(response))
    , kind(kind)
    , error(std::move(error))
    , description(std::move(description))
{
}

void HttpFailure::rethrowError() const
{
    std::visit(
        [](const auto& value) {
            // throw copies the held alternative with its own static type, so a catch for
            // RateLimitException, say, matches it; the monostate case throws nothing.
            if constexpr (!std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                throw value;
        },
        error);
}

std::optional<int> HttpFailure::statusCode() const
{
    if (response)
        return response->statusCode;
    return std::nullopt;
}

const char* HttpFailure::what() const noexcept
{
    // Method, path and kind only: the request's headers may hold the token.
    m_what = request.method.toStdString() + ' ' + request.path.toStdString() + ": "
        + httpFailureKindName(kind);
    // Example: GET /api/students, badResponse and status 404 give "GET /api/students: badResponse
    // (404)".
    if (response)
        m_what += " (" + std::to_string(response->statusCode) + ')';
    if (description)
        m_what += " - " + description->toStdString();
    return m_what.c_str();
}
