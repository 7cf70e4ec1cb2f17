#pragma once
// SQL over students and their financial accounts: lookups, filtered pages
// and the writes. Only bound parameters reach SQLite.

#include "core/database.h"
#include "domain/settings.h"
#include "domain/student_records.h"

#include <map>
#include <variant>
#include <vector>

namespace vestra {

inline constexpr int kPageSize = 20;

struct StudentFilter {
    std::optional<std::int64_t> stageId;
    std::vector<std::string> words;   // every word must appear in the name
    std::optional<std::string> status; // "paid", "partial" or "unpaid"
    bool lateOnly = false;
    LateRule lateRule;
    std::string today;                 // "YYYY-MM-DD", for the late rule
};

struct PageResult {
    std::vector<StudentRow> rows;
    std::int64_t total = 0;
};

struct AccountSummary {
    Cents totalRemaining = 0;
    std::int64_t owingCount = 0;
    std::int64_t count = 0; // students matching the filter
};

class StudentRepository {
public:
    explicit StudentRepository(Connection& db) : db_(db) {}

    std::optional<StudentRow> find(const std::string& id, bool includeDeleted = false);
    // `knownTotal`: the count when the caller already has it (from summary()).
    PageResult page(const StudentFilter& filter, std::int64_t page, std::optional<std::int64_t> knownTotal = {},
                    std::int64_t perPage = kPageSize);
    AccountSummary summary(const StudentFilter& filter);
    std::int64_t count(const StudentFilter& filter);
    // An account's payments, voided ones included (PaymentRepository).
    std::vector<PaymentRow> payments(std::int64_t accountId);
    // The payments of several accounts (a page) in one query, by account id.
    std::map<std::int64_t, std::vector<PaymentRow>> paymentsOf(const std::vector<std::int64_t>& accountIds);

    void insert(const StudentRow& row);
    void update(const StudentRow& row);
    void softDelete(const std::string& id, const std::string& now);
    // Recomputes the paid total of an account from its payments that are
    // not voided.
    void refreshPaid(std::int64_t accountId, const std::string& now);

private:
    // The summary from the totals the writes keep (see the schema), when
    // the filter is by stage and status only.
    std::optional<AccountSummary> keptSummary(const StudentFilter& filter);

    Connection& db_;
};

} // namespace vestra
