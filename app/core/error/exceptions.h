#pragma once

#include "core/error/error_code.h"

#include <QString>

#include <exception>
#include <optional>

// Exception kinds thrown inside the data layer (data sources). They never
// leave a repository: repositories turn them into a Failure.

class AppException : public std::exception {
public:
    const char* what() const noexcept override { return "vestra data-layer exception"; }
};

// The server answered with an error, or a request failed for another reason
// that the data source reports with a message.
class ServerException : public AppException {
public:
    explicit ServerException(QString message, std::optional<int> statusCode = std::nullopt,
                             ErrorCode code = ErrorCode::none)
        : message(std::move(message)), statusCode(statusCode), code(code) {}
    QString message;
    std::optional<int> statusCode;
    ErrorCode code;
};

// A local cache read or write failed or found nothing.
class CacheException : public AppException {
public:
    explicit CacheException(QString message) : message(std::move(message)) {}
    QString message;
};

// The server was not reachable: connection error or time-out.
class NoInternetException : public AppException {};

// The server answered 401.
class UnauthenticatedException : public AppException {};

// The server answered 422.
class ValidationException : public AppException {};

// The server answered 429.
class RateLimitException : public AppException {};
