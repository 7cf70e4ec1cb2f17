#pragma once
// Reads typed values from a request's field map (a JSON object, or a form
// read into one). Clients send numbers as JSON numbers or as text, so both
// are accepted; anything else is an error for that field.

#include "input/validation_errors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vestra {

class FieldReader {
public:
    FieldReader(const json& fields, ValidationErrors& errors) : fields_(fields), errors_(errors) {}

    // True when the key was sent at all (also when null).
    bool has(const std::string& key) const { return fields_.contains(key); }
    bool isNull(const std::string& key) const;

    // Trimmed text; nothing when absent, null or blank.
    std::optional<std::string> text(const std::string& key, std::size_t maxLength = 200);
    std::optional<std::int64_t> integer(const std::string& key);
    std::optional<double> number(const std::string& key);

    // Adds `message` for `key` when `value` is empty, unless the key already
    // has an error (a value of the wrong type, say).
    template <typename T>
    void require(const std::optional<T>& value, const std::string& key, const std::string& message)
    {
        if (!value && !errors_.has(key))
            errors_.add(key, message);
    }

    ValidationErrors& errors() { return errors_; }

private:
    const json& fields_;
    ValidationErrors& errors_;
};

std::string trim(std::string_view text);
// True when every character of the (UTF-8) text shows: no control
// characters and no invisible formatting marks (zero-width characters,
// direction overrides, byte order marks). Plain spaces are allowed.
bool onlyVisibleCharacters(std::string_view text);
std::optional<std::int64_t> parseInteger(std::string_view text);
std::optional<double> parseNumber(std::string_view text);
// A UUID in its 36-character text form (8-4-4-4-12 hexadecimal digits,
// either case), written in lower case so one UUID has one text; nothing for
// any other text (braces, spaces and other lengths included).
std::optional<std::string> parseUuid(std::string_view text);

} // namespace vestra
