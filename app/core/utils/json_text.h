#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// Reading values out of JSON answers leniently, by their text form.

// A JSON value as text: a string as it is, anything else as its JSON form
// (12 → "12", 12.0 → "12.0", true → "true", null → "null").
QString jsonText(const nlohmann::ordered_json& value);

// The whole number that `value`'s text spells (optional sign, ASCII digits,
// surrounding blanks ignored); 0 for null, a fraction ("12.5", 12.0), an
// exponent or anything else.
qint64 lenientInteger(const nlohmann::ordered_json& value);

// The same reading, but nothing (instead of 0) when the text spells no whole
// number, so that a caller can choose its own fallback.
std::optional<qint64> parsedInteger(const nlohmann::ordered_json& value);

// The real number that `value`'s text spells; 0 for null, NaN, infinities
// and anything that is not a number.
double lenientReal(const nlohmann::ordered_json& value);

// The member `key` of `object`, or null when `object` is not an object or
// has no such member.
const nlohmann::ordered_json& jsonMember(const nlohmann::ordered_json& object, const char* key);
