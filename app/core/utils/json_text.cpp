/*
 * Reads JSON values through their text form, so a number sent as a string and the same number sent
 * as a number read alike.
 */
#include "core/utils/json_text.h"

#include <cmath>

using Json = nlohmann::ordered_json;

QString jsonText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Compact dump with no indentation; invalid UTF-8 inside strings is replaced instead of making
    // dump throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<qint64> parsedInteger(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    bool ok = false;
    // Base 10, so a leading zero is not read as octal. toLongLong fails on "12.5" or "1e3", and on
    // numbers beyond qint64; for example, JSON 12.0 dumps as "12.0" and gives nothing.
    const qint64 number = jsonText(value).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

qint64 lenientInteger(const Json& value)
{
    return parsedInteger(value).value_or(0);
}

double lenientReal(const Json& value)
{
    if (value.is_null())
        return 0;
    bool ok = false;
    const double number = jsonText(value).trimmed().toDouble(&ok);
    // Text that parses to NaN or an infinity becomes 0, the same as text that does not parse at
    // all.
    return ok && std::isfinite(number) ? number : 0;
}

const Json& jsonMember(const Json& object, const char* key)
{
    // A static null lets the function return a reference even when the member is missing; that
    // reference never dangles, while a found member lives as long as `object`.
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}
