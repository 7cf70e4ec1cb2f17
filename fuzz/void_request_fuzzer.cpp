// vestra-server's reader of a payment void's body, fed arbitrary bytes read
// as JSON: it either refuses the body with a field error or returns a
// reason that is trimmed, not empty, within the limit and visible text.

#include "api/void_request.h"
#include "core/utf8.h"
#include "input/field_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto fields = vestra::json::parse(input, nullptr, false);
    if (fields.is_discarded() || !fields.is_object())
        return 0;
    try {
        std::string reason = vestra::readVoidReason(fields);
        if (reason.empty() || vestra::trim(reason) != reason ||
            vestra::utf8Characters(reason) > vestra::kMaxVoidReasonCharacters ||
            !vestra::onlyVisibleCharacters(reason))
            std::abort();
    } catch (const vestra::InputError& error) {
        if (!error.errors.contains("reason"))
            std::abort();
    }
    return 0;
}
