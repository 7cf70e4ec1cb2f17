#pragma once

#include "features/installments/domain/entities/installment.h"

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

using PaymentEvent = std::variant<PayInstallmentRequested>;
