#pragma once

#include "core/error/exceptions.h"
#include "core/network/http_request.h"
#include "core/network/http_response.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>
#include <variant>

enum class HttpFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    connectionError,
    badResponse,
    cancelled,
    other,
};

// Text name of a kind ("connectionTimeout", ...), for logs. (Not called
// toString: Qt Test would pick that up by name and free the static text.)
const char* httpFailureKindName(HttpFailureKind kind);

// The exception kind the hooks attach to a failure; monostate when none.
using HttpErrorObject = std::variant<std::monostate, ServerException, NoInternetException,
                                     UnauthenticatedException, ValidationException,
                                     RateLimitException>;

// What the HTTP client throws when a request does not end in an accepted
// answer. Data sources catch it and turn it into one exception kind, with
// the code read by errorCodeOf (server_error.h):
//
//   catch (const HttpFailure& failure) {
//       throw ServerException(message, failure.statusCode(), errorCodeOf(failure));
//   }
class HttpFailure : public std::exception {
public:
    HttpFailure(HttpRequest request, HttpFailureKind kind,
                std::optional<HttpResponse> response = std::nullopt,
                HttpErrorObject error = {}, std::optional<QString> description = std::nullopt);

    HttpRequest request;
    std::optional<HttpResponse> response; // the answer, when there was one
    HttpFailureKind kind;
    HttpErrorObject error;                // set by the hooks
    std::optional<QString> description;   // the client's own words, when any

    bool hasError() const { return !std::holds_alternative<std::monostate>(error); }
    template <typename E>
    bool errorIs() const { return std::holds_alternative<E>(error); }
    template <typename E>
    const E* errorAs() const { return std::get_if<E>(&error); }
    // Throws the error object as the exception it is; does nothing without one.
    void rethrowError() const;

    // The answer's status, when there was an answer.
    std::optional<int> statusCode() const;

    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};
