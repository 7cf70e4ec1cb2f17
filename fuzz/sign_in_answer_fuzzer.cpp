// Feeds arbitrary bytes, read as JSON, to the reader of the sign-in answer.
// Any answer must give a token (with or without a device id) or one of the
// two documented refusals; nothing else may escape or crash. A role read is
// only ever one of the two the program knows.

#include "core/error/exceptions.h"
#include "features/auth/data/datasources/sign_in_answer.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json body = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded())
        return 0;
    try {
        const SignInAnswer answer = SignInAnswer::read(body);
        (void)answer.token.size();
        if (answer.role && *answer.role != QStringLiteral("admin") && *answer.role != QStringLiteral("clerk"))
            __builtin_trap();
    } catch (const ServerException&) {
    } catch (const std::runtime_error&) {
    }
    if (body.is_object()) {
        for (const auto& [key, value] : body.items())
            (void)jsonScalarText(value);
    }
    return 0;
}
