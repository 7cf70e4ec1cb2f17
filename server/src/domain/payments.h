#pragma once
// Recording and correcting payments. Each runs in one IMMEDIATE transaction
// that also recomputes the account, so concurrent requests are serialised
// and a receipt number can be used once only.

#include "core/database.h"
#include "domain/actor.h"
#include "domain/student_records.h"
#include "input/input_error.h"

namespace vestra {

inline constexpr const char* kReceiptTaken = "The receipt number has already been taken.";
inline constexpr const char* kPaymentNotFound = "الدفعة غير موجودة.";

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

// Throws InputError: 404 for an unknown account, 422 for a student that does
// not own the account or a receipt number taken by a different payment.
PaymentOutcome recordPayment(Connection& db, const Actor& actor, const std::string& now, const NewPayment& request);

// What to change in a payment: its amount, its receipt number or both.
struct PaymentCorrection {
    std::optional<Cents> amount;
    std::optional<std::string> receiptNumber;
};

// Throws InputError: 404 for an unknown payment, 422 for a receipt number
// taken by another payment.
PaymentOutcome correctPayment(Connection& db, const Actor& actor, const std::string& now, std::int64_t paymentId,
                              const PaymentCorrection& correction);

InputError receiptTakenError();

} // namespace vestra
