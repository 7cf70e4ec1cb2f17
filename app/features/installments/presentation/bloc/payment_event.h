#pragma once

#include "features/installments/domain/entities/installment.h"
#include "features/installments/domain/entities/payment_request.h"

#include <QString>

#include <variant>

// Records `paidAmount` with the paper receipt number `receiptNo` against
// `installmentItem`'s account.
struct PayInstallmentRequested {
    Installment installmentItem;
    double paidAmount = 0;
    QString receiptNo;
    bool operator==(const PayInstallmentRequested&) const = default;
};

// Sends the payment whose outcome is unknown again: the same request, with
// the same key, fields and date.
struct RetryPaymentRequested {
    bool operator==(const RetryPaymentRequested&) const = default;
};

// Asks the server whether `request`, sent earlier without an answer, was
// recorded (the sheet opened again for that account).
struct CheckUnconfirmedPayment {
    PaymentRequest request;
    bool operator==(const CheckUnconfirmedPayment&) const = default;
};

using PaymentEvent = std::variant<PayInstallmentRequested, RetryPaymentRequested, CheckUnconfirmedPayment>;
