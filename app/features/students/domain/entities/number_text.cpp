/*
 * Thin wrappers over Qt's number conversion that trim the text and turn a failed or non-finite
 * reading into nullopt.
 */
#include "features/students/domain/entities/number_text.h"

#include <cmath>

std::optional<qint64> parseInteger(QStringView text)
{
    bool ok = false;
    // Base 10 is given explicitly, so "0x10" fails and "010" reads as 10.
    const qint64 value = text.trimmed().toString().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> parseReal(QStringView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
