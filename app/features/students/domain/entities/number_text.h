#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Reading numbers out of texts the server or the cache sent. Both readers
// ignore surrounding white space and accept ASCII digits only.

// A whole number: optional sign and digits, within 64 bits; anything else
// (a fraction, an exponent, letters) is no number.
std::optional<qint64> parseInteger(QStringView text);

// A decimal number ("150.75", "-3", "1e3", ".5"); NaN and infinities are
// refused so that amounts always compare and serialise as plain numbers.
std::optional<double> parseReal(QStringView text);
