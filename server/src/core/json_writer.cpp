/*
 * Writes JSON by appending to one string as the calls come. needsComma_ records whether the last
 * thing written was a complete value, and separate() puts a comma before the next value, key or
 * opening bracket only in that case. Keys and opening brackets clear it, so the first value after
 * them gets no comma. Nesting is not checked: callers must pair begin and end calls and follow
 * each key with one value. writeString escapes text, copying runs that need no change in one go.
 */
#include "core/json_writer.h"

#include "core/utf8.h"

#include <charconv>
#include <cmath>

namespace vestra {

void JsonWriter::separate()
{
    if (needsComma_)
        out_ += ',';
}

JsonWriter& JsonWriter::beginObject()
{
    separate();
    out_ += '{';
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    // A closing bracket never takes a comma before it, so separate() is not called.
    out_ += '}';
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    separate();
    out_ += '[';
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    out_ += ']';
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    separate();
    writeString(name);
    out_ += ':';
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text)
{
    separate();
    writeString(text);
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number)
{
    separate();
    // 24 bytes hold the longest int64, "-9223372036854775808" (20 characters).
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    out_.append(buffer, end);
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(double number)
{
    // NaN and infinities have no JSON form; null() writes its own comma.
    if (!std::isfinite(number))
        return null();
    separate();
    char buffer[32];
    // to_chars with no format gives the shortest text that reads back as the same double.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    std::string_view written(buffer, static_cast<std::size_t>(end - buffer));
    out_ += written;
    // 5.0 becomes "5", so ".0" is added to give "5.0"; "0.5" and "1e+22" already read as
    // non-integers and are left as they are.
    if (written.find_first_of(".e") == std::string_view::npos)
        out_ += ".0";
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    separate();
    out_ += flag ? "true" : "false";
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::null()
{
    separate();
    out_ += "null";
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json)
{
    separate();
    out_ += json;
    needsComma_ = true;
    return *this;
}

void JsonWriter::writeString(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy the run of bytes that need nothing done in one go.
        std::size_t start = i;
        while (i < text.size()) {
            auto c = static_cast<unsigned char>(text[i]);
            // Quotes, backslashes and bytes below 0x20 need escapes, and bytes from 0x80 up start
            // multi-byte sequences that must be checked.
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80)
                break;
            ++i;
        }
        out_.append(text.data() + start, i - start);
        if (i == text.size())
            break;
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // A length of zero means no valid sequence starts at i: that one byte becomes the
            // replacement character, and the scan goes on at the next byte.
            if (std::size_t length = utf8SequenceLength(text, i)) {
                out_.append(text.data() + i, length);
                i += length;
            } else {
                out_ += "\xEF\xBF\xBD";
                ++i;
            }
            continue;
        }
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
            out_ += "\\u00";
            out_ += kHex[c >> 4];
            out_ += kHex[c & 0xF];
        }
        ++i;
    }
    out_ += '"';
}

} // namespace vestra
