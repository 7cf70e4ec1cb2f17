#pragma once
// Recording, correcting and voiding payments. Each runs in one IMMEDIATE transaction
// that also recomputes the account, so concurrent requests are serialised
// and a receipt number can be used once only.
//
// A request may carry a request key (a UUID the client makes once per
// payment sheet or correction dialog and sends with every attempt). The key
// is stored in the payment's own transaction with the SHA-256 of the
// request's fields: the same key with the same fields is answered with the
// payment it recorded (replayed), never a second one; the same key with
// other fields is refused. Requests without a key keep the older rule (the
// same receipt, account and amount again is answered with that payment).

#include "core/database.h"
#include "domain/actor.h"
#include "domain/student_records.h"
#include "input/input_error.h"

#include <optional>
#include <string>

namespace vestra {

inline constexpr const char* kReceiptTaken = "The receipt number has already been taken.";
inline constexpr const char* kPaymentNotFound = "الدفعة غير موجودة.";
inline constexpr const char* kRequestKeyMismatch = "مفتاح الطلب مستخدم لدفعة أخرى.";
inline constexpr const char* kRequestKeyNotFound = "لم تُسجَّل أي دفعة بمفتاح الطلب هذا.";
inline constexpr const char* kPaymentAlreadyVoided = "هذه الدفعة ملغاة مسبقاً.";
inline constexpr const char* kPaymentVoided = "لا يمكن تعديل دفعة ملغاة.";

// Keys are kept at least this many days, then removed (pruneRequestKeys).
inline constexpr long kRequestKeyDays = 90;

struct NewPayment {
    std::int64_t accountId = 0;
    std::string studentId;
    Cents amount = 0;
    std::string receiptNumber;
    std::string paymentDate; // "YYYY-MM-DD"
    std::optional<std::string> requestKey; // a UUID in lower case (parseUuid)
};

struct PaymentOutcome {
    PaymentRow payment;
    AccountRow account;
    bool created = false;  // a payment row was written by this request
    bool replayed = false; // answered from an earlier request with the same key
};

// Throws InputError: 404 for an unknown account, 422 for a student that does
// not own the account, a receipt number taken by a different payment (with
// a key: by any payment) or a key used for a different request.
PaymentOutcome recordPayment(Connection& db, const Actor& actor, const std::string& now, const NewPayment& request);

// What to change in a payment: its amount, its receipt number or both.
struct PaymentCorrection {
    std::optional<Cents> amount;
    std::optional<std::string> receiptNumber;
    std::optional<std::string> requestKey; // as in NewPayment
};

// Throws InputError: 404 for an unknown payment, 422 for a voided payment
// ("payment_voided"), a receipt number taken by another payment or a key
// used for a different request.
PaymentOutcome correctPayment(Connection& db, const Actor& actor, const std::string& now, std::int64_t paymentId,
                              const PaymentCorrection& correction);

// Why a payment is voided (trimmed, not empty), with the request's key.
struct PaymentVoid {
    std::string reason;
    std::optional<std::string> requestKey; // as in NewPayment
};

// Voids a payment: the row stays, with when, by whom and why, its receipt
// number stays taken, and it leaves the account's paid total (and every
// figure kept from it) in the same transaction, with an audit row. Throws
// InputError: 404 for an unknown payment, 422 "already_voided" for one
// voided before (a request with the same key and reason is a replay
// instead), or a key used for a different request.
PaymentOutcome voidPayment(Connection& db, const Actor& actor, const std::string& now, std::int64_t paymentId,
                           const PaymentVoid& request);

// The payment recorded (or corrected, or voided) under a request key, as it is now,
// with its account. Throws InputError 404 when no request used the key.
PaymentOutcome findPaymentByKey(Connection& db, const std::string& requestKey);

// Removes the request keys older than kRequestKeyDays before `now` (a time
// text); returns how many. Cheap: a range of the keys' time index.
int pruneRequestKeys(Connection& db, const std::string& now);

InputError receiptTakenError();
InputError requestKeyMismatchError();

} // namespace vestra
