// vestra-server's JSON writer fed arbitrary stored texts and numbers: the
// answer must always be valid JSON, and valid UTF-8 texts and finite numbers
// must read back exactly.

#include "api/http_message.h"
#include "core/json_writer.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    double number = 0;
    if (size >= sizeof number)
        std::memcpy(&number, data, sizeof number);

    vestra::JsonWriter out;
    out.beginObject().member("text", input).key("list").beginArray().value(number).value(input).endArray().endObject();

    auto parsed = nlohmann::json::parse(out.text(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        __builtin_trap();
    if (vestra::isValidUtf8(input) && parsed["text"].get<std::string>() != input)
        __builtin_trap();
    const auto& first = parsed["list"][0];
    if (std::isfinite(number) ? first.get<double>() != number : !first.is_null())
        __builtin_trap();
    return 0;
}
