#include "features/add_student/presentation/model/phone_numbers.h"

#include <QRegularExpression>

namespace PhoneNumbers {

namespace {

constexpr int localDigits = 10;

const QString tenDigitsMessage = QStringLiteral("يجب أن يكون 10 أرقام");
const QString digitsOnlyMessage = QStringLiteral("أرقام فقط");

// 0–9 for a Western, Arabic-Indic (U+0660..U+0669) or Persian
// (U+06F0..U+06F9) digit; -1 for anything else.
int digitOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0x0660 && u <= 0x0669)
        return u - 0x0660;
    if (u >= 0x06F0 && u <= 0x06F9)
        return u - 0x06F0;
    return -1;
}

// What people put between the groups of a written number, and the
// direction marks a number copied out of right-to-left text carries.
bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    if (c.isSpace())
        return true;
    switch (u) {
    case u'-': case u'.': case u'/': case u'(': case u')':
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: // dashes, minus
    case 0x200E: case 0x200F: case 0x061C:                                                      // LRM, RLM, ALM
    case 0x202A: case 0x202B: case 0x202C: case 0x202D: case 0x202E:                            // embeddings
    case 0x2066: case 0x2067: case 0x2068: case 0x2069:                                         // isolates
        return true;
    default:
        return false;
    }
}

// The digits of a written number (Western), whether it began with "+", and
// whether it holds anything but digits, separators and that one "+".
struct Written {
    QString digits;
    bool plus = false;
    bool foreign = false;
};

Written split(const QString& text)
{
    Written w;
    for (const QChar c : text) {
        if (const int digit = digitOf(c); digit >= 0)
            w.digits.append(QChar(u'0' + digit));
        else if (c == u'+' && w.digits.isEmpty() && !w.plus)
            w.plus = true;
        else if (!isSeparator(c))
            w.foreign = true;
    }
    return w;
}

// The digits of a text, made Western; everything else is left out.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (const int digit = digitOf(c); digit >= 0)
            digits.append(QChar(u'0' + digit));
    }
    return digits;
}

// `after` is `before` with one character put in somewhere.
bool oneCharacterInserted(const QString& before, const QString& after)
{
    if (after.size() != before.size() + 1)
        return false;
    qsizetype i = 0;
    while (i < before.size() && before.at(i) == after.at(i))
        ++i;
    return QStringView(after).mid(i + 1) == QStringView(before).mid(i);
}

} // namespace

std::optional<QString> read(const QString& written)
{
    const Written w = split(written);
    if (w.foreign || w.digits.isEmpty())
        return std::nullopt;
    QString national = w.digits;
    // The country prefix: after "+" it must be Syria's; without "+", "00963"
    // or "963" followed by a whole national number (9 digits, or 10 with a
    // trunk "0"), so that a local number starting 0963… or 963… stays local.
    const auto hasNationalAfter = [&](qsizetype prefix) {
        const qsizetype rest = national.size() - prefix;
        return rest == 9 || (rest == 10 && national.at(prefix) == u'0');
    };
    if (w.plus) {
        if (!national.startsWith(QLatin1String("963")))
            return std::nullopt;
        national.remove(0, 3);
    } else if (national.startsWith(QLatin1String("00963")) && hasNationalAfter(5)) {
        national.remove(0, 5);
    } else if (national.startsWith(QLatin1String("963")) && hasNationalAfter(3)) {
        national.remove(0, 3);
    }
    if (national.size() == localDigits && national.startsWith(u'0'))
        return national;
    if (national.size() == localDigits - 1 && !national.startsWith(u'0'))
        return QStringLiteral("0") + national;
    return std::nullopt;
}

std::optional<QString> error(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.size() != localDigits)
        return tenDigitsMessage;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(trimmed).hasMatch())
        return digitsOnlyMessage;
    return std::nullopt;
}

Edit edit(const QString& before, const QString& after)
{
    if (after == before)
        return {after, std::nullopt};
    if (after.size() < before.size() || oneCharacterInserted(before, after)) {
        // Typing: what is not a digit is dropped; an eleventh digit does
        // nothing, like a full field.
        const QString digits = digitsOf(after);
        if (digits.size() > localDigits)
            return {before, std::nullopt};
        return {digits, std::nullopt};
    }
    if (after.trimmed().isEmpty())
        return {QString(), std::nullopt};
    if (const std::optional<QString> local = read(after))
        return {*local, std::nullopt};
    const Written w = split(after);
    if (w.foreign)
        return {before, digitsOnlyMessage};
    if (!w.plus && w.digits.size() <= localDigits)
        return {w.digits, std::nullopt}; // the start of a number: judged on submitting
    return {before, tenDigitsMessage};
}

QString shown(const QString& stored)
{
    const Edit e = edit(QString(), stored);
    return e.refusal ? stored : e.text;
}

} // namespace PhoneNumbers
