#pragma once
// Errors that end a request with an answer in the JSON envelope:
// {"message": ..., "code": ..., "errors": {field: [texts]}}. The rules' own
// refusals (InputError, from input/) become one of these in the router.
// "code" is stable and machine-read (errorCodeForStatus, or the rule's own);
// "message" is the Arabic text shown to the clerk.

#include "input/input_error.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace vestra {

// The machine code of an error answer that names no narrower one:
// "bad_request", "unauthenticated", "forbidden", "not_found",
// "method_not_allowed", "too_large", "validation", "throttled", "busy",
// "internal".
std::string errorCodeForStatus(int status);

class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string message, json errors = nullptr, std::string code = {})
        : std::runtime_error(message)
        , status(status)
        , message(std::move(message))
        , errors(std::move(errors))
        , code(code.empty() ? errorCodeForStatus(status) : std::move(code))
    {
    }

    int status;
    std::string message;
    json errors;                       // null, or field -> [texts]
    std::string code;
    std::optional<long> retryAfter;    // seconds, for 429

    json body() const;
};

// 404 for NotFound, 422 for Invalid; message and field errors as they are.
ApiError toApiError(const InputError& error);

inline json orNullText(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

} // namespace vestra
