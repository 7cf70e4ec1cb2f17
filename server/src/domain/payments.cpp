#include "domain/payments.h"

#include "core/time_util.h"
#include "domain/audit_log.h"
#include "domain/payment_repository.h"
#include "domain/request_key_repository.h"
#include "domain/student_json.h"
#include "domain/student_repository.h"
#include "security/tokens.h"

#include <stdexcept>

namespace vestra {

namespace {

AccountRow loadAccount(Connection& db, std::int64_t accountId)
{
    auto q = db.prepare("SELECT id, base_fee, transportation_fee, discount_percentage, discount_reason, net_amount, "
                        "paid_amount FROM financial_accounts WHERE id = ?");
    q.bindAll(accountId);
    if (!q.step())
        throw notFound("الحساب المالي غير موجود.");
    return AccountRow{q.int64(0), q.int64(1), q.int64(2), q.real(3), q.optText(4), q.int64(5), q.int64(6)};
}

// The student who owns a current account; 404 when there is none. The
// statement is given back (and so reset) before the caller commits: a
// statement left open over COMMIT skips the automatic checkpoint.
std::string accountOwner(Connection& db, std::int64_t accountId)
{
    auto q = db.prepare("SELECT a.student_id FROM financial_accounts a JOIN students s ON s.id = a.student_id "
                        "WHERE a.id = ? AND s.deleted_at IS NULL");
    q.bindAll(accountId);
    if (!q.step())
        throw notFound("الحساب المالي غير موجود.");
    return q.text(0);
}

json auditView(const PaymentRow& p)
{
    json view = paymentJson(p);
    view.erase("created_at");
    return view;
}

// The SHA-256 of a request's fields as the rules read them (receipt
// trimmed, amount in cents, date normalised), so an attempt sent again with
// the same fields spelt differently ("5" for 5, spaces around the receipt)
// is the same request. The first item names the kind of request, so the key
// of a new payment never matches a correction.
std::string requestHash(const NewPayment& r)
{
    return sha256Hex(
        json::array({"payment", r.accountId, r.studentId, r.amount, r.receiptNumber, r.paymentDate}).dump());
}

std::string requestHash(std::int64_t paymentId, const PaymentCorrection& c)
{
    auto orNull = [](const auto& value) { return value ? json(*value) : json(nullptr); };
    return sha256Hex(json::array({"correction", paymentId, orNull(c.amount), orNull(c.receiptNumber)}).dump());
}

std::string requestHash(std::int64_t paymentId, const PaymentVoid& v)
{
    return sha256Hex(json::array({"void", paymentId, v.reason}).dump());
}

// A payment as it is now, with its account's current figures.
PaymentOutcome currentPayment(Connection& db, std::int64_t paymentId, bool replayed)
{
    auto payment = PaymentRepository(db).find(paymentId);
    if (!payment)
        throw notFound(kPaymentNotFound);
    return {*payment, loadAccount(db, payment->accountId), false, replayed};
}

// The answer to a request whose key is already stored: the payment that key
// recorded, unless the key now comes with other fields.
std::optional<PaymentOutcome> replayOf(Connection& db, const std::optional<std::string>& key, const std::string& hash)
{
    if (!key)
        return std::nullopt;
    auto stored = RequestKeyRepository(db).find(*key);
    if (!stored)
        return std::nullopt;
    if (stored->requestHash != hash)
        throw requestKeyMismatchError();
    return currentPayment(db, stored->paymentId, true);
}

// Stored by a request that lost the race for its key (see storeKey); its
// transaction is rolled back and the request runs once more.
struct RequestKeyRace : std::runtime_error {
    RequestKeyRace() : std::runtime_error("a payment request key was stored by a concurrent request") {}
};

// Stores the request's key with the payment it wrote, in the payment's
// transaction. Writes are serialised (BEGIN IMMEDIATE) and the key was
// looked up under the write lock, so no other request can have stored it
// since; should one ever have, the key's primary key keeps this row out and
// the whole transaction, payment included, is rolled back.
void storeKey(Connection& db, const std::optional<std::string>& key, const std::string& hash,
              std::int64_t paymentId, const Actor& actor, const std::string& now)
{
    if (key && !RequestKeyRepository(db).insert(*key, hash, paymentId, actor.userId, now))
        throw RequestKeyRace();
}

// Runs a keyed write; one that lost the race for its key runs again and
// then finds the key: answered as a replay or refused, never a second payment.
template <typename Write>
PaymentOutcome retryingKeyRace(Write write)
{
    try {
        return write();
    } catch (const RequestKeyRace&) {
        return write();
    }
}

PaymentOutcome recordOnce(Connection& db, const Actor& actor, const std::string& now, const NewPayment& request,
                          const std::string& hash)
{
    Transaction tx(db);
    if (auto replay = replayOf(db, request.requestKey, hash))
        return *replay;
    if (accountOwner(db, request.accountId) != request.studentId)
        throw validationError("student_id", "الطالب لا يطابق الحساب المالي المختار.");

    PaymentRepository payments(db);
    if (auto existing = payments.findByReceipt(request.receiptNumber)) {
        // Without a key, the same request repeated (an answer lost on the
        // way) is answered with the payment already recorded. With a key a
        // repeat is known by its key, so a receipt number in use is always
        // a conflict: a receipt retyped from last month is not this payment.
        if (!request.requestKey && existing->accountId == request.accountId && existing->amount == request.amount)
            return {*existing, loadAccount(db, request.accountId), false, false};
        throw receiptTakenError();
    }

    std::int64_t id = 0;
    try {
        id = payments.insert(request.accountId, request.amount, request.paymentDate, request.receiptNumber,
                             actor.userId, now);
    } catch (const DbError& error) {
        if (error.isConstraint())
            throw receiptTakenError();
        throw;
    }
    auto payment = payments.find(id);
    storeKey(db, request.requestKey, hash, payment->id, actor, now);
    StudentRepository(db).refreshPaid(request.accountId, now);
    recordAudit(db, actor, now, "create", "payment", std::to_string(payment->id), nullptr, auditView(*payment));
    AccountRow account = loadAccount(db, request.accountId);
    tx.commit();
    return {*payment, account, true, false};
}

PaymentOutcome correctOnce(Connection& db, const Actor& actor, const std::string& now, std::int64_t paymentId,
                           const PaymentCorrection& correction, const std::string& hash)
{
    Transaction tx(db);
    if (auto replay = replayOf(db, correction.requestKey, hash))
        return *replay;
    PaymentRepository payments(db);
    auto before = payments.find(paymentId);
    if (!before)
        throw notFound(kPaymentNotFound);
    // A voided payment is kept as it was voided: correcting it would change
    // a record that counts nowhere and hide what was voided.
    if (before->voided())
        throw InputError(InputError::Kind::Invalid, kPaymentVoided, nullptr, "payment_voided");
    PaymentRow after = *before;
    if (correction.amount)
        after.amount = *correction.amount;
    if (correction.receiptNumber && *correction.receiptNumber != before->receiptNumber) {
        if (payments.findByReceipt(*correction.receiptNumber))
            throw receiptTakenError();
        after.receiptNumber = *correction.receiptNumber;
    }
    try {
        payments.update(paymentId, after.amount, after.receiptNumber, now);
    } catch (const DbError& error) {
        if (error.isConstraint())
            throw receiptTakenError();
        throw;
    }
    storeKey(db, correction.requestKey, hash, paymentId, actor, now);
    StudentRepository(db).refreshPaid(after.accountId, now);
    recordAudit(db, actor, now, "update", "payment", std::to_string(paymentId), auditView(*before),
                auditView(after));
    AccountRow account = loadAccount(db, after.accountId);
    tx.commit();
    return {after, account, false, false};
}

PaymentOutcome voidOnce(Connection& db, const Actor& actor, const std::string& now, std::int64_t paymentId,
                        const PaymentVoid& request, const std::string& hash)
{
    Transaction tx(db);
    if (auto replay = replayOf(db, request.requestKey, hash))
        return *replay;
    PaymentRepository payments(db);
    auto before = payments.find(paymentId);
    if (!before)
        throw notFound(kPaymentNotFound);
    if (before->voided() || !payments.markVoided(paymentId, actor.userId, request.reason, now))
        throw InputError(InputError::Kind::Invalid, kPaymentAlreadyVoided, nullptr, "already_voided");
    storeKey(db, request.requestKey, hash, paymentId, actor, now);
    StudentRepository(db).refreshPaid(before->accountId, now);
    PaymentRow after = *payments.find(paymentId);
    recordAudit(db, actor, now, "void", "payment", std::to_string(paymentId), auditView(*before), auditView(after));
    AccountRow account = loadAccount(db, after.accountId);
    tx.commit();
    return {after, account, false, false};
}

} // namespace

InputError receiptTakenError() { return validationError("receipt_number", kReceiptTaken, "receipt_taken"); }

InputError requestKeyMismatchError()
{
    return InputError(InputError::Kind::Invalid, kRequestKeyMismatch, nullptr, "idempotency_mismatch");
}

PaymentOutcome recordPayment(Connection& db, const Actor& actor, const std::string& now, const NewPayment& request)
{
    const std::string hash = request.requestKey ? requestHash(request) : std::string();
    return retryingKeyRace([&] { return recordOnce(db, actor, now, request, hash); });
}

PaymentOutcome correctPayment(Connection& db, const Actor& actor, const std::string& now, std::int64_t paymentId,
                              const PaymentCorrection& correction)
{
    const std::string hash = correction.requestKey ? requestHash(paymentId, correction) : std::string();
    return retryingKeyRace([&] { return correctOnce(db, actor, now, paymentId, correction, hash); });
}

PaymentOutcome voidPayment(Connection& db, const Actor& actor, const std::string& now, std::int64_t paymentId,
                           const PaymentVoid& request)
{
    const std::string hash = request.requestKey ? requestHash(paymentId, request) : std::string();
    return retryingKeyRace([&] { return voidOnce(db, actor, now, paymentId, request, hash); });
}

PaymentOutcome findPaymentByKey(Connection& db, const std::string& requestKey)
{
    auto stored = RequestKeyRepository(db).find(requestKey);
    if (!stored)
        throw notFound(kRequestKeyNotFound);
    return currentPayment(db, stored->paymentId, false);
}

int pruneRequestKeys(Connection& db, const std::string& now)
{
    // Kept from the start of the day kRequestKeyDays ago: at least that many days.
    return RequestKeyRepository(db).removeBefore(daysAfter(now.substr(0, 10), -kRequestKeyDays));
}

} // namespace vestra
