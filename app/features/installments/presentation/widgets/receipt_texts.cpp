/*
 * Builds the plain texts of a payment receipt apart from any widget: the date, the time with ص/م,
 * whether a stored parent's phone is worth offering, and the WhatsApp number, message and
 * click-to-chat address. whatsAppUrl chains whatsAppNumber and whatsAppMessage into one PhoneLinks
 * call.
 */
#include "features/installments/presentation/widgets/receipt_texts.h"

#include "shared/formatters/phone_links.h"

#include <QLocale>

namespace ReceiptTexts {

QString dateText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy/MM/dd"));
}

QString timeText(const QDateTime& moment)
{
    // The C locale keeps Western digits and the "AM"/"PM" markers whatever
    // the system's language.
    return QLocale::c()
        .toString(moment.time(), QStringLiteral("hh:mm AP"))
        .replace(QLatin1String("AM"), QStringLiteral("ص"))
        .replace(QLatin1String("PM"), QStringLiteral("م"));
}

bool isUsablePhone(const std::optional<QString>& phone)
{
    // The presence check comes first, so the comparisons never read an empty optional; an empty
    // optional, "", "غير متوفر" or "null" all count as unusable.
    return phone && !phone->isEmpty() && *phone != QStringLiteral("غير متوفر") && *phone != QLatin1String("null");
}

QString whatsAppNumber(const QString& phone)
{
    const QString number = PhoneLinks::whatsAppNumber(phone);
    // The code is added only when the number lacks it and is shorter than 11 characters:
    // "944123456" (9 characters) gets it, while an 11-character number without it is kept as is.
    if (!number.startsWith(PhoneLinks::countryCode) && number.size() < 11)
        return PhoneLinks::countryCode + number;
    return number;
}

QString whatsAppMessage(const QString& studentFullName, const QString& amountText, const QString& receiptNo)
{
    return QStringLiteral("وصل سداد طالب: ") + studentFullName + u'\n' + QStringLiteral("المبلغ: ") + amountText
           + QStringLiteral(" ل.س") + u'\n' + QStringLiteral("رقم الوصل: #") + receiptNo;
}

QUrl whatsAppUrl(const QString& phone, const QString& studentFullName, const QString& amountText,
                 const QString& receiptNo)
{
    // The receipt's number is final already: the chat link gets it as is.
    return PhoneLinks::whatsAppChatUrl(whatsAppNumber(phone),
                                       whatsAppMessage(studentFullName, amountText, receiptNo));
}

} // namespace ReceiptTexts
