#include "api/api_error.h"

namespace vestra {

json ApiError::body() const
{
    json out = {{"message", message}};
    if (!errors.is_null())
        out["errors"] = errors;
    return out;
}

ApiError notFound(const std::string& message) { return ApiError(404, message); }

ApiError validationError(const std::string& field, const std::string& message)
{
    return ApiError(422, message, json{{field, json::array({message})}});
}

void ValidationErrors::add(const std::string& field, const std::string& message)
{
    if (first_.empty())
        first_ = message;
    errors_[field].push_back(message);
}

void ValidationErrors::throwIfAny() const
{
    if (!errors_.empty())
        throw ApiError(422, first_, errors_);
}

} // namespace vestra
