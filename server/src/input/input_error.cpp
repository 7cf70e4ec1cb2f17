/*
 * Builds the two InputError kinds; a validation error carries its message as the only text under
 * its field, as {"name": [message]}.
 */
#include "input/input_error.h"

namespace vestra {

InputError notFound(const std::string& message) { return InputError(InputError::Kind::NotFound, message); }

InputError validationError(const std::string& field, const std::string& message, const std::string& code)
{
    return InputError(InputError::Kind::Invalid, message, json{{field, json::array({message})}}, code);
}

} // namespace vestra
