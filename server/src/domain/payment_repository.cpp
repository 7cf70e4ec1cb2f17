/*
 * Maps payment rows to and from SQL. Every read shares one SELECT joined to users for the voider's
 * name, and readRow turns a result row into a PaymentRow by column position. Single lookups return
 * the first match or nothing, and the account readers order by date, then id. The writes bind
 * every value and report back through the connection's last insert id or change count.
 */
#include "domain/payment_repository.h"

namespace vestra {

namespace {

// The columns readRow reads, with the name of who voided the payment.
constexpr const char* kSelect =
    "SELECT p.id, p.financial_account_id, p.amount, p.payment_date, p.receipt_number, p.created_at, "
    "p.voided_at, p.voided_by, vu.name, p.void_reason FROM payments p LEFT JOIN users vu ON vu.id = p.voided_by ";

// Positions follow kSelect's column list. The void columns and the joined name are read as
// optional because they stay NULL until a payment is voided.
PaymentRow readRow(const Statement& q)
{
    return PaymentRow{q.int64(0),    q.int64(1),      q.int64(2),    q.text(3),    q.text(4),
                      q.text(5),     q.optText(6),    q.optInt64(7), q.optText(8), q.optText(9)};
}

} // namespace

std::optional<PaymentRow> PaymentRepository::find(std::int64_t id)
{
    auto q = db_.prepare(std::string(kSelect) + "WHERE p.id = ?");
    q.bindAll(id);
    if (!q.step())
        return std::nullopt;
    return readRow(q);
}

std::optional<PaymentRow> PaymentRepository::findByReceipt(const std::string& receiptNumber)
{
    auto q = db_.prepare(std::string(kSelect) + "WHERE p.receipt_number = ?");
    q.bindAll(receiptNumber);
    if (!q.step())
        return std::nullopt;
    return readRow(q);
}

std::vector<PaymentRow> PaymentRepository::ofAccount(std::int64_t accountId)
{
    auto q = db_.prepare(std::string(kSelect) + "WHERE p.financial_account_id = ? ORDER BY p.payment_date, p.id");
    q.bindAll(accountId);
    std::vector<PaymentRow> out;
    while (q.step())
        out.push_back(readRow(q));
    return out;
}

std::map<std::int64_t, std::vector<PaymentRow>> PaymentRepository::ofAccounts(const std::vector<std::int64_t>& accountIds)
{
    std::map<std::int64_t, std::vector<PaymentRow>> out;
    // With no ids there is nothing to bind, so no query runs and the map comes back empty.
    if (accountIds.empty())
        return out;
    // Builds one placeholder per id: three ids give IN (?, ?, ?), bound from index 1 in list
    // order. An id repeated in the list still matches each payment only once.
    std::string sql = std::string(kSelect) + "WHERE p.financial_account_id IN (?";
    for (std::size_t i = 1; i < accountIds.size(); ++i)
        sql += ", ?";
    sql += ") ORDER BY p.financial_account_id, p.payment_date, p.id";
    auto q = db_.prepare(sql);
    int index = 1;
    for (auto id : accountIds)
        q.bind(index++, id);
    while (q.step()) {
        PaymentRow row = readRow(q);
        // Accounts with no payments get no key. Rows arrive sorted by account, date and id, so
        // each vector keeps date-then-id order.
        out[row.accountId].push_back(std::move(row));
    }
    return out;
}

std::int64_t PaymentRepository::insert(std::int64_t accountId, Cents amount, const std::string& paymentDate,
                                       const std::string& receiptNumber, std::int64_t userId, const std::string& now)
{
    db_.prepare("INSERT INTO payments (financial_account_id, amount, payment_date, receipt_number, user_id, "
                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bindAll(accountId, amount, paymentDate, receiptNumber, userId, now, now)
        .run();
    // Read straight after run on the same connection, so it is the id of the row just inserted.
    return db_.lastInsertId();
}

void PaymentRepository::update(std::int64_t id, Cents amount, const std::string& receiptNumber,
                               const std::string& now)
{
    // Touches no other column: the account, date, recorder and void fields keep their values. An
    // unknown id simply changes nothing.
    db_.prepare("UPDATE payments SET amount = ?, receipt_number = ?, updated_at = ? WHERE id = ?")
        .bindAll(amount, receiptNumber, now, id)
        .run();
}

bool PaymentRepository::markVoided(std::int64_t id, std::int64_t userId, const std::string& reason,
                                   const std::string& now)
{
    db_.prepare("UPDATE payments SET voided_at = ?, voided_by = ?, void_reason = ?, updated_at = ? "
                "WHERE id = ? AND voided_at IS NULL")
        .bindAll(now, userId, reason, now, id)
        .run();
    // The IS NULL guard leaves a payment already voided untouched, and so does an id that does not
    // exist; both give false.
    return db_.changes() > 0;
}

} // namespace vestra
