#include "domain/payments.h"

#include "domain/audit_log.h"
#include "domain/student_json.h"
#include "domain/student_repository.h"

namespace vestra {

namespace {

std::optional<PaymentRow> findPayment(Connection& db, const char* where, const auto& key)
{
    auto q = db.prepare(std::string("SELECT id, financial_account_id, amount, payment_date, receipt_number, "
                                    "created_at FROM payments WHERE ") +
                        where);
    q.bindAll(key);
    if (!q.step())
        return std::nullopt;
    return PaymentRow{q.int64(0), q.int64(1), q.int64(2), q.text(3), q.text(4), q.text(5)};
}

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

} // namespace

InputError receiptTakenError() { return validationError("receipt_number", kReceiptTaken, "receipt_taken"); }

PaymentOutcome recordPayment(Connection& db, const Actor& actor, const std::string& now, const NewPayment& request)
{
    Transaction tx(db);
    if (accountOwner(db, request.accountId) != request.studentId)
        throw validationError("student_id", "الطالب لا يطابق الحساب المالي المختار.");

    if (auto existing = findPayment(db, "receipt_number = ?", request.receiptNumber)) {
        // The same request repeated (an answer lost on the way) is answered
        // with the payment already recorded; anything else is a conflict.
        if (existing->accountId == request.accountId && existing->amount == request.amount)
            return {*existing, loadAccount(db, request.accountId), false};
        throw receiptTakenError();
    }

    try {
        db.prepare("INSERT INTO payments (financial_account_id, amount, payment_date, receipt_number, user_id, "
                   "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .bindAll(request.accountId, request.amount, request.paymentDate, request.receiptNumber, actor.userId,
                     now, now)
            .run();
    } catch (const DbError& error) {
        if (error.isConstraint())
            throw receiptTakenError();
        throw;
    }
    auto payment = findPayment(db, "id = ?", db.lastInsertId());
    StudentRepository(db).refreshPaid(request.accountId, now);
    recordAudit(db, actor, now, "create", "payment", std::to_string(payment->id), nullptr, auditView(*payment));
    AccountRow account = loadAccount(db, request.accountId);
    tx.commit();
    return {*payment, account, true};
}

PaymentOutcome correctPayment(Connection& db, const Actor& actor, const std::string& now, std::int64_t paymentId,
                              const PaymentCorrection& correction)
{
    Transaction tx(db);
    auto before = findPayment(db, "id = ?", paymentId);
    if (!before)
        throw notFound(kPaymentNotFound);
    PaymentRow after = *before;
    if (correction.amount)
        after.amount = *correction.amount;
    if (correction.receiptNumber && *correction.receiptNumber != before->receiptNumber) {
        if (findPayment(db, "receipt_number = ?", *correction.receiptNumber))
            throw receiptTakenError();
        after.receiptNumber = *correction.receiptNumber;
    }
    try {
        db.prepare("UPDATE payments SET amount = ?, receipt_number = ?, updated_at = ? WHERE id = ?")
            .bindAll(after.amount, after.receiptNumber, now, paymentId)
            .run();
    } catch (const DbError& error) {
        if (error.isConstraint())
            throw receiptTakenError();
        throw;
    }
    StudentRepository(db).refreshPaid(after.accountId, now);
    recordAudit(db, actor, now, "update", "payment", std::to_string(paymentId), auditView(*before),
                auditView(after));
    AccountRow account = loadAccount(db, after.accountId);
    tx.commit();
    return {after, account, false};
}

} // namespace vestra
