/*
 * Turns error answers into their JSON body: an HTTP status becomes a machine code, an ApiError
 * becomes its message, code and optional field errors, and a rule's InputError becomes a 404 or
 * 422 ApiError.
 */
#include "api/api_error.h"

namespace vestra {

std::string errorCodeForStatus(int status)
{
    switch (status) {
    case 400: return "bad_request";
    case 401: return "unauthenticated";
    case 403: return "forbidden";
    case 404: return "not_found";
    case 405: return "method_not_allowed";
    case 413: return "too_large";
    case 422: return "validation";
    case 429: return "throttled";
    case 503: return "busy";
    // Unlisted statuses split on 500, so 502 gives "internal" and 418 gives "bad_request".
    default: return status >= 500 ? "internal" : "bad_request";
    }
}

json ApiError::body() const
{
    json out = {{"message", message}, {"code", code}};
    // The "errors" key appears only when field errors were given, so a plain error's body has just
    // message and code.
    if (!errors.is_null())
        out["errors"] = errors;
    return out;
}

ApiError toApiError(const InputError& error)
{
    return ApiError(error.kind == InputError::Kind::NotFound ? 404 : 422, error.message, error.errors, error.code);
}

} // namespace vestra
