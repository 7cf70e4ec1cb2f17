#pragma once

#include "features/installments/domain/entities/installment.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// One payment as the clerk asked for it: what every attempt of it sends.
// The request key is made once per opening of the payment sheet and goes
// with every attempt, so the server records the payment at most once however
// often an unanswered request is sent again.
struct PaymentRequest {
    Installment item;    // the account paid into, as the list showed it
    QString receiptNo;   // trimmed
    double amount = 0;
    QDate paymentDate;   // fixed at the first attempt
    QString requestKey;  // a UUID without braces

    bool operator==(const PaymentRequest&) const = default;
};

// A payment the server has recorded, as its answer gives it.
struct RecordedPayment {
    Installment account;  // the account after the payment
    bool replayed = false; // recorded before, under the same request key
    QString receiptNo;
    double amount = 0;
    QDate paymentDate;
    std::optional<QDateTime> recordedAt; // when the server recorded it (local time)

    bool operator==(const RecordedPayment&) const = default;
};
