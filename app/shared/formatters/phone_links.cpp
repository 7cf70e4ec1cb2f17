/*
 * Builds call and WhatsApp links from a typed phone number: dialable() strips it to digits and
 * '+', whatsAppNumber() rewrites its prefix, and the two URL builders wrap those results.
 */
#include "shared/formatters/phone_links.h"

namespace PhoneLinks {

QString dialable(const QString& number)
{
    QString kept;
    for (const QChar ch : number) {
        if ((ch >= u'0' && ch <= u'9') || ch == u'+')
            kept.append(ch);
    }
    return kept;
}

QString whatsAppNumber(const QString& number)
{
    const QString digits = dialable(number);
    if (digits.startsWith(u'0'))
        return countryCode + digits.mid(1);
    if (digits.startsWith(u'+'))
        return digits.mid(1);
    return digits;
}

QUrl telephoneUrl(const QString& number)
{
    return QUrl(QStringLiteral("tel:") + dialable(number));
}

QUrl whatsAppChatUrl(const QString& number, const QString& message)
{
    QUrl url(QStringLiteral("https://wa.me/") + whatsAppNumber(number));
    if (!message.isEmpty())
        url.setQuery(QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(message)), QUrl::StrictMode);
    return url;
}

} // namespace PhoneLinks
