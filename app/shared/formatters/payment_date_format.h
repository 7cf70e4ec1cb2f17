#pragma once

#include <QString>

// How a payment's date and time read wherever a payment is shown (the
// student profile, the payment receipt, the account statement):
// "yyyy/MM/dd - hh:mm" on a 12-hour clock followed by "ص" or "م", or only
// "yyyy/MM/dd" for a payment stored at midnight (the server keeps
// date-only payments that way) or a text without a time.
//
// - "" or "غير معروف" gives "غير معروف";
// - a time with a zone ("…Z", "+03:00") is shown in local time;
// - a midnight or date-only text shows the calendar date as written, so
//   a date does not move to the day before west of the server;
// - a text that is no date is shown as it is, with "AM"/"PM" replaced.
QString formatPaymentDate(const QString& text);
