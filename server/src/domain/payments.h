#pragma once
// Recording and correcting payments. Each runs in one IMMEDIATE transaction
// that also recomputes the account, so concurrent requests are serialised
// and a receipt number can be used once only.

#include "api/api_error.h"
#include "api/app_context.h"
#include "domain/student_records.h"

namespace vestra {

inline constexpr const char* kReceiptTaken = "The receipt number has already been taken.";

struct NewPayment {
    std::int64_t accountId = 0;
    std::string studentId;
    Cents amount = 0;
    std::string receiptNumber;
    std::string paymentDate; // "YYYY-MM-DD"
};

struct PaymentOutcome {
    PaymentRow payment;
    AccountRow account;
    bool created = false; // false when an identical earlier request is answered again
};

// Throws ApiError: 404 for an unknown account, 422 for a student that does
// not own the account or a receipt number taken by a different payment.
PaymentOutcome recordPayment(Connection& db, const Actor& actor, const std::string& now, const NewPayment& request);

// Changes amount and/or receipt number of a payment (404 when unknown).
PaymentOutcome correctPayment(Connection& db, const Actor& actor, const std::string& now, std::int64_t paymentId,
                              std::optional<Cents> amount, std::optional<std::string> receiptNumber);

ApiError receiptTakenError();

} // namespace vestra
