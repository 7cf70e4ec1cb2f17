#pragma once

#include "core/utils/payment_status.h"

#include <QString>

// The payment status as text on the wire and in the offline copy: "paid",
// "partial", "unpaid" (the server's "filter" values and its accounts'
// "status" / "payment_status"). Only readers and writers of server answers,
// requests and cache rows use these; everything else holds PaymentStatus.
namespace PaymentStatusCodes {

// The code of a known status.
QString codeOf(PaymentStatus status);

// The code an account's status is written with: an unknown code as it was read.
QString codeOf(const AccountPaymentStatus& status);

// The status a code stands for; any other text (compared exactly) is kept
// as an unknown code.
AccountPaymentStatus statusOf(const QString& code);

} // namespace PaymentStatusCodes
