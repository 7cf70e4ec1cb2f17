#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The one number convention of the application: Western digits, a comma
// between groups of three, no decimals. Arabic-Indic digits typed by the
// user are read as their Western equivalents.
namespace NumberFormats {

// " ل.س": appended to an amount shown with its currency.
inline const QString currencySuffix = QStringLiteral(" ل.س");

// English (United States) symbols, so digits stay Western whatever the
// system locale is.
QLocale locale();

// An amount shown to the user ("#,##0"): rounded to a whole number,
// grouped, "0" for zero, "-1,250" for negatives.
QString amount(double value);

// An amount typed into a money field ("#,###"): grouped whole number.
QString typedAmount(qint64 value);

// amount(value) + " ل.س", e.g. "1,250,000 ل.س".
QString withCurrency(double value);

// "%" followed by the whole part of `percent` (87.9 → "%87", 99.99 →
// "%99"). A hair is added before cutting so that a product such as
// 0.29 × 100 = 28.999… reads 29.
QString wholePercent(double percent);

// Wraps `text` in a left-to-right isolate, so numbers with a sign or
// separators keep their order inside right-to-left text.
QString ltr(const QString& text);

// Replaces Arabic-Indic (U+0660..U+0669) and Eastern Arabic-Indic
// (U+06F0..U+06F9) digits with 0..9; everything else is kept.
QString westernDigits(const QString& text);

// Reads a whole number typed by the user (Arabic-Indic digits accepted,
// group separators ignored). Nothing when the text holds no number or the
// number does not fit in 64 bits.
std::optional<qint64> parseTypedAmount(const QString& text);

} // namespace NumberFormats
