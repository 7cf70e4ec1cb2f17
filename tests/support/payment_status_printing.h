#pragma once

#include "core/utils/payment_status.h"

#include <QByteArray>
#include <QMetaType>

#include <cstring>

// Readable QCOMPARE failures for payment statuses ("Paid", "unknown \"x\"")
// and PaymentStatus as a column type of data-driven tests.

inline char* toString(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::Paid:
        return qstrdup("Paid");
    case PaymentStatus::Partial:
        return qstrdup("Partial");
    case PaymentStatus::Unpaid:
        break;
    }
    return qstrdup("Unpaid");
}

inline char* toString(const AccountPaymentStatus& status)
{
    if (const std::optional<PaymentStatus> known = status.known())
        return toString(*known);
    return qstrdup(("unknown \"" + status.unknownCode().toUtf8() + '"').constData());
}

Q_DECLARE_METATYPE(PaymentStatus)
