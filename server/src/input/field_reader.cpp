/*
 * Reads client values leniently in type but strictly in form. The free parsers trim ASCII
 * whitespace and require the whole text to be consumed, so "12abc" is refused. Each FieldReader
 * method looks a key up in the field map and returns nothing when the key is absent or null. On a
 * value it cannot read, it adds one error text to the shared ValidationErrors and returns nothing,
 * so a caller can read every field and check the errors once; require then skips keys that already
 * carry an error.
 */
#include "input/field_reader.h"

#include <charconv>
#include <cmath>

namespace vestra {

std::string trim(std::string_view text)
{
    const char* blanks = " \t\r\n\v\f";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(blanks);
    // last is at or after first here, so the length is at least one.
    return std::string(text.substr(first, last - first + 1));
}

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    std::string t = trim(text);
    if (t.empty())
        return std::nullopt;
    std::int64_t value = 0;
    // from_chars refuses a leading "+" and values out of range: "+5" and "99999999999999999999"
    // give nothing, while " 42 " gives 42 after the trim.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> parseUuid(std::string_view text)
{
    constexpr std::size_t kLength = 36;
    if (text.size() != kLength)
        return std::nullopt;
    std::string out(kLength, '-');
    for (std::size_t i = 0; i < kLength; ++i) {
        char c = text[i];
        // Dashes must be at positions 8, 13, 18 and 23 and nowhere else; every other position must
        // be a hex digit. Upper case is lowered, so "ABCDEF…" and "abcdef…" yield the same text.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (c == '-'))
            return std::nullopt;
        if (dash)
            continue;
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
        out[i] = c;
    }
    return out;
}

std::optional<double> parseNumber(std::string_view text)
{
    std::string t = trim(text);
    if (t.empty())
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Text such as "inf" or "nan" parses, so isfinite refuses it along with any partial parse.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool FieldReader::isNull(const std::string& key) const
{
    auto it = fields_.find(key);
    return it == fields_.end() || it->is_null();
}

std::optional<std::string> FieldReader::text(const std::string& key, std::size_t maxLength)
{
    auto it = fields_.find(key);
    if (it == fields_.end() || it->is_null())
        return std::nullopt;
    std::string value;
    // A JSON integer is taken as its dumped text, so 123 reads as "123"; floats, booleans, arrays
    // and objects are errors.
    if (it->is_string())
        value = trim(it->get<std::string>());
    else if (it->is_number_integer())
        value = it->dump();
    else {
        errors_.add(key, "يجب أن تكون القيمة نصاً.");
        return std::nullopt;
    }
    // The length is checked in bytes after trimming. A blank value returns nothing without an
    // error, so require reports it.
    if (value.size() > maxLength) {
        errors_.add(key, "النص أطول من المسموح.");
        return std::nullopt;
    }
    if (value.empty())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> FieldReader::integer(const std::string& key)
{
    auto it = fields_.find(key);
    if (it == fields_.end() || it->is_null())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number_float()) {
        double v = it->get<double>();
        // A float counts only when it is whole and below 9e15 in size, where doubles still hold
        // every integer exactly: 3.0 gives 3, and 3.5 is an error.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15)
            return static_cast<std::int64_t>(v);
    } else if (it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        // A blank string is treated as not sent and adds no error.
        if (trim(s).empty())
            return std::nullopt;
        if (auto v = parseInteger(s))
            return v;
        // "3.0" from a form field still names the integer 3.
        if (auto d = parseNumber(s); d && *d == std::floor(*d) && std::fabs(*d) < 9e15)
            return static_cast<std::int64_t>(*d);
    }
    errors_.add(key, "يجب أن تكون القيمة رقماً صحيحاً.");
    return std::nullopt;
}

std::optional<double> FieldReader::number(const std::string& key)
{
    auto it = fields_.find(key);
    if (it == fields_.end() || it->is_null())
        return std::nullopt;
    // is_number also covers integers, so 7 reads as 7.0.
    if (it->is_number()) {
        double v = it->get<double>();
        if (std::isfinite(v))
            return v;
    } else if (it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        if (trim(s).empty())
            return std::nullopt;
        if (auto v = parseNumber(s))
            return v;
    }
    errors_.add(key, "يجب أن تكون القيمة رقماً.");
    return std::nullopt;
}

bool onlyVisibleCharacters(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        std::uint32_t code = *p;
        // The length comes from the lead byte alone: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, and anything else four.
        int length = code < 0x80 ? 1 : (code & 0xE0) == 0xC0 ? 2 : (code & 0xF0) == 0xE0 ? 3 : 4;
        // A sequence cut off by the end of the text makes the whole text fail.
        if (end - p < length)
            return false;
        if (length > 1) {
            // Keeps the payload bits of the lead byte, then appends six bits from each following
            // byte: D8 A7 gives (0x18 << 6) | 0x27 = 0x627.
            code &= 0x3F >> (length - 1);
            for (int i = 1; i < length; ++i)
                code = (code << 6) | (p[i] & 0x3F);
        }
        p += length;
        // C0 and C1 controls, tab and newline included, are refused; a plain space (0x20) passes.
        bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        bool invisible = code == 0xAD || (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
                         (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF || (code >= 0xFFF9 && code <= 0xFFFB) ||
                         code == 0x061C;
        if (control || invisible)
            return false;
    }
    return true;
}

} // namespace vestra
