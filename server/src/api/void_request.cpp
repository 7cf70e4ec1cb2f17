#include "api/void_request.h"

#include "core/utf8.h"
#include "input/field_reader.h"

namespace vestra {

std::string readVoidReason(const json& fields)
{
    ValidationErrors errors;
    FieldReader in(fields, errors);
    // Read with room for four bytes a character; the limit is in characters.
    auto reason = in.text("reason", 4 * kMaxVoidReasonCharacters);
    in.require(reason, "reason", "سبب الإلغاء مطلوب.");
    if (reason && utf8Characters(*reason) > kMaxVoidReasonCharacters)
        errors.add("reason", "سبب الإلغاء أطول من " + std::to_string(kMaxVoidReasonCharacters) + " حرف.");
    else if (reason && !onlyVisibleCharacters(*reason))
        errors.add("reason", "سبب الإلغاء يجب أن يتكون من محارف ظاهرة فقط.");
    errors.throwIfAny();
    return *reason;
}

} // namespace vestra
