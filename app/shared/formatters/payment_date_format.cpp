/*
 * Formats a stored payment date for display: ISO text is parsed, then printed through an English
 * locale with a fixed pattern, and arabicMeridiem() swaps AM/PM for the Arabic markers, also on
 * text that fails to parse.
 */
#include "shared/formatters/payment_date_format.h"

#include <QDateTime>
#include <QLocale>

namespace {

const QString kUnknown = QStringLiteral("غير معروف");

QString arabicMeridiem(QString text)
{
    text.replace(QStringLiteral("AM"), QStringLiteral("ص"));
    text.replace(QStringLiteral("PM"), QStringLiteral("م"));
    return text;
}

} // namespace

QString formatPaymentDate(const QString& text)
{
    if (text.isEmpty() || text == kUnknown)
        return kUnknown;
    QString spaced = text;
    // 'T' becomes a space so the space test below finds a time part in either ISO form.
    spaced.replace(u'T', u' ');
    const QDateTime written = QDateTime::fromString(spaced.trimmed(), Qt::ISODateWithMs);
    if (!written.isValid())
        return arabicMeridiem(text);
    // English symbols: Western digits and "AM"/"PM" to replace.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const bool hasTime = spaced.trimmed().contains(u' ');
    if (spaced.contains(QStringLiteral("00:00:00")) || !hasTime)
        return english.toString(written.date(), QStringLiteral("yyyy/MM/dd"));
    return arabicMeridiem(english.toString(written.toLocalTime(), QStringLiteral("yyyy/MM/dd - hh:mm AP")));
}
