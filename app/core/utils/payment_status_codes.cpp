/*
 * Converts payment statuses to and from their wire text. statusOf compares against codeOf's
 * output, so the two directions always agree.
 */
#include "core/utils/payment_status_codes.h"

namespace PaymentStatusCodes {

QString codeOf(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::Paid:
        return QStringLiteral("paid");
    case PaymentStatus::Partial:
        return QStringLiteral("partial");
    case PaymentStatus::Unpaid:
        // Unpaid falls out of the switch to the return below, which also covers any value outside
        // the enum.
        break;
    }
    return QStringLiteral("unpaid");
}

QString codeOf(const AccountPaymentStatus& status)
{
    if (const std::optional<PaymentStatus> known = status.known())
        return codeOf(*known);
    // An unknown status writes back exactly the text it was read with, so a round trip through the
    // offline copy leaves it unchanged.
    return status.unknownCode();
}

AccountPaymentStatus statusOf(const QString& code)
{
    for (const PaymentStatus status : {PaymentStatus::Unpaid, PaymentStatus::Partial, PaymentStatus::Paid}) {
        // The comparison is exact and case-sensitive: "Paid" or " paid" is kept as an unknown
        // code, not as Paid.
        if (code == codeOf(status))
            return status;
    }
    return AccountPaymentStatus::unknown(code);
}

} // namespace PaymentStatusCodes
