#pragma once

#include <QString>
#include <QUrl>

// Links to a parent's phone: a telephone call and a WhatsApp chat. The
// student profile and the payment receipt build them the same way.
namespace PhoneLinks {

// The school's country code, put in place of a leading "0".
inline const QString countryCode = QStringLiteral("963");

// `number` with every character but the digits and "+" removed.
QString dialable(const QString& number);

// The number WhatsApp expects: dialable, then a leading "0" becomes "963"
// ("0944 123 456" → "963944123456"), a leading "+" is dropped
// ("+963 944…" → "963944…"); any other number stays as it is.
QString whatsAppNumber(const QString& number);

// "tel:" followed by the dialable number.
QUrl telephoneUrl(const QString& number);

// The click-to-chat address of the number; `message`, when not empty,
// becomes its "text" query parameter.
QUrl whatsAppChatUrl(const QString& number, const QString& message = {});

} // namespace PhoneLinks
