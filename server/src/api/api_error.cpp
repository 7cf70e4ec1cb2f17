#include "api/api_error.h"

namespace vestra {

json ApiError::body() const
{
    json out = {{"message", message}};
    if (!errors.is_null())
        out["errors"] = errors;
    return out;
}

ApiError toApiError(const InputError& error)
{
    return ApiError(error.kind == InputError::Kind::NotFound ? 404 : 422, error.message, error.errors);
}

} // namespace vestra
