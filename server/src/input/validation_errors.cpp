/*
 * Groups each field's messages in a JSON object and throws them all as one InputError headed by
 * the first message.
 */
#include "input/validation_errors.h"

namespace vestra {

void ValidationErrors::add(const std::string& field, const std::string& message)
{
    if (first_.empty())
        first_ = message;
    errors_[field].push_back(message);
}

void ValidationErrors::throwIfAny() const
{
    if (!errors_.empty())
        throw InputError(InputError::Kind::Invalid, first_, errors_);
}

} // namespace vestra
