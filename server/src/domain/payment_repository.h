#pragma once
// SQL over payment rows: reading them (with who voided them, by name),
// writing, correcting and voiding one. Only bound parameters reach SQLite.
// The account totals follow through StudentRepository::refreshPaid.

#include "core/database.h"
#include "domain/student_records.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vestra {

class PaymentRepository {
public:
    explicit PaymentRepository(Connection& db) : db_(db) {}

    std::optional<PaymentRow> find(std::int64_t id);
    std::optional<PaymentRow> findByReceipt(const std::string& receiptNumber);
    // An account's payments, voided ones included, by date.
    std::vector<PaymentRow> ofAccount(std::int64_t accountId);
    // The payments of several accounts (a page) in one query, by account id.
    std::map<std::int64_t, std::vector<PaymentRow>> ofAccounts(const std::vector<std::int64_t>& accountIds);

    // Returns the new id; throws DbError (a constraint) for a taken receipt.
    std::int64_t insert(std::int64_t accountId, Cents amount, const std::string& paymentDate,
                        const std::string& receiptNumber, std::int64_t userId, const std::string& now);
    // Throws DbError (a constraint) for a taken receipt.
    void update(std::int64_t id, Cents amount, const std::string& receiptNumber, const std::string& now);
    // Marks a payment voided; false when it was voided already.
    bool markVoided(std::int64_t id, std::int64_t userId, const std::string& reason, const std::string& now);

private:
    Connection& db_;
};

} // namespace vestra
