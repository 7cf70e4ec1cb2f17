/*
 * Number formatting and parsing with fixed US English grouping. Arabic-Indic and Persian digits
 * are converted to Western ones before parsing.
 */
#include "shared/formatters/number_formats.h"

#include <cmath>

namespace NumberFormats {

QLocale locale()
{
    // Fixed to en-US so grouping uses "," whatever the system locale; built once.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english;
}

QString amount(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Non-finite values show as 0. Others round half away from zero, so 1234.5 shows "1,235".
    return locale().toString(static_cast<qlonglong>(std::llround(value)));
}

QString typedAmount(qint64 value)
{
    return locale().toString(static_cast<qlonglong>(value));
}

QString withCurrency(double value)
{
    return amount(value) + currencySuffix;
}

QString wholePercent(double percent)
{
    if (!std::isfinite(percent) || std::abs(percent) > 1e15)
        percent = 0;
    // The tiny nudge towards the sign absorbs floating error before truncation: 12.9999999999
    // shows "%13", while 12.7 shows "%12".
    const double whole = std::trunc(percent + (percent >= 0 ? 1e-9 : -1e-9));
    return QStringLiteral("%") + QString::number(qint64(whole));
}

QString ltr(const QString& text)
{
    // Wraps the text in a left-to-right isolate and its pop, so it keeps its order inside
    // right-to-left text.
    return QChar(0x2066) + text + QChar(0x2069);
}

QString westernDigits(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return result;
}

std::optional<qint64> parseTypedAmount(const QString& text)
{
    QString digits = westernDigits(text);
    // Commas are removed before the check, so "1,,2" parses as 12. Any sign or point fails.
    digits.remove(QLatin1Char(','));
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // toLongLong fails on a value too large for 64 bits, which gives no value.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace NumberFormats
