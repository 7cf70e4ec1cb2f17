#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// The texts of the payment receipt, apart from its drawing so they can be
// checked on their own.
namespace ReceiptTexts {

// "yyyy/MM/dd" in Western digits.
QString dateText(const QDateTime& moment);

// "hh:mm" on a twelve-hour clock followed by "ص" (morning) or "م"
// (afternoon): 11:05 ص, 12:00 م at noon, 12:00 ص at midnight.
QString timeText(const QDateTime& moment);

// A stored parent's phone worth offering for WhatsApp: present, not empty,
// not "غير متوفر" and not "null".
bool isUsablePhone(const std::optional<QString>& phone);

// The WhatsApp number of the receipt: PhoneLinks::whatsAppNumber, and then
// "963" in front of a result shorter than 11 characters that does not start
// with it ("944123456" → "963944123456").
QString whatsAppNumber(const QString& phone);

// The three-line message sent by WhatsApp.
QString whatsAppMessage(const QString& studentFullName, const QString& amountText, const QString& receiptNo);

// The click-to-chat address for `phone` carrying the message.
QUrl whatsAppUrl(const QString& phone, const QString& studentFullName, const QString& amountText,
                 const QString& receiptNo);

} // namespace ReceiptTexts
