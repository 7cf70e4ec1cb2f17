#pragma once
// Errors that end a request with an answer in the JSON envelope:
// {"message": ..., "errors": {field: [texts]}}. The rules' own refusals
// (InputError, from input/) become one of these in the router.

#include "input/input_error.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace vestra {

class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string message, json errors = nullptr)
        : std::runtime_error(message), status(status), message(std::move(message)), errors(std::move(errors)) {}

    int status;
    std::string message;
    json errors;                       // null, or field -> [texts]
    std::optional<long> retryAfter;    // seconds, for 429

    json body() const;
};

// 404 for NotFound, 422 for Invalid; message and field errors as they are.
ApiError toApiError(const InputError& error);

inline json orNullText(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

} // namespace vestra
