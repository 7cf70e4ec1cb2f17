/*
 * Serves the admin's audit trail from the audit_log table. buildWhere turns an AuditQuery into a
 * SQL condition and an ordered list of parameters. auditTrail binds them twice: once for the total
 * count, then for one page with LIMIT and OFFSET. row turns each selected row into JSON, naming
 * the action through auditAction and pulling the payment amounts and receipt numbers out of the
 * stored before/after JSON.
 */
#include "domain/audit_trail.h"

#include "common/search_text.h"
#include "core/time_util.h"
#include "domain/user_repository.h"
#include "input/input_error.h"

#include <sstream>
#include <variant>
#include <vector>

namespace vestra {

namespace {

json nullable(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// The stored before/after JSON, or null.
json parsed(const std::optional<std::string>& text)
{
    if (!text)
        return nullptr;
    // Parses with exceptions turned off, so stored text that fails to parse comes back as null
    // instead of throwing.
    json value = json::parse(*text, nullptr, false);
    return value.is_discarded() ? json(nullptr) : value;
}

json numberIn(const json& side, const char* key)
{
    if (side.is_object() && side.contains(key) && side[key].is_number())
        return side[key];
    return nullptr;
}

json textIn(const json& side, const char* key)
{
    if (side.is_object() && side.contains(key) && side[key].is_string())
        return side[key];
    return nullptr;
}

// The filters as SQL over audit_log `l`, with their parameters in order.
struct Where {
    // Starting with "WHERE 1" lets every filter add " AND ..." without checking whether it is the
    // first one.
    std::string sql = " WHERE 1";
    std::vector<std::variant<std::int64_t, std::string>> params;

    // Binds from position 1, in the order the filters were appended, so each value meets its own
    // placeholder.
    void bind(Statement& stmt) const
    {
        int index = 1;
        for (const auto& p : params)
            std::visit([&](const auto& v) { stmt.bind(index++, v); }, p);
    }
};

Where buildWhere(const AuditQuery& q)
{
    Where w;
    if (q.entity) {
        w.sql += " AND l.entity = ?";
        w.params.emplace_back(*q.entity);
    }
    if (q.userId) {
        w.sql += " AND l.user_id = ?";
        w.params.emplace_back(*q.userId);
    }
    if (q.from) {
        w.sql += " AND l.at >= ?";
        w.params.emplace_back(*q.from);
    }
    if (q.to) {
        w.sql += " AND l.at < ?";
        // Compares against the start of the day after `to`, so the whole `to` day is included.
        w.params.emplace_back(daysAfter(*q.to, 1));
    }
    if (q.text) {
        // The receipt number as typed, or every word in the student's name
        // (normalised as names are, so "احمد" finds "أحمد").
        std::string names = "SELECT id FROM students WHERE 1";
        std::vector<std::string> words;
        std::istringstream in(*q.text);
        // Takes at most ten words; each one must appear in search_name.
        for (std::string word; in >> word && words.size() < 10;)
            words.push_back(normalizeSearchText(word));
        for (std::size_t i = 0; i < words.size(); ++i)
            names += " AND instr(search_name, ?) > 0";
        w.sql += " AND (l.receipt_number = ? OR l.student_id IN (" + names + "))";
        // The receipt value is pushed before the name words, matching the order of the
        // placeholders in the SQL above.
        w.params.emplace_back(*q.text);
        for (const auto& word : words)
            w.params.emplace_back(word);
    }
    return w;
}

json row(const Statement& q)
{
    // The column numbers follow the SELECT in auditTrail: 8 is the user's name, 9 and 10 the
    // student's id and name, and 11 the receipt number.
    const std::string action = q.text(3), entity = q.text(4);
    json before = parsed(q.optText(6)), after = parsed(q.optText(7));
    json out = {{"id", q.int64(0)},
                {"at", q.text(1)},
                {"user", {{"id", q.isNull(2) ? json(nullptr) : json(q.int64(2))}, {"name", nullable(q.optText(8))}}},
                {"action", auditAction(action, entity)},
                {"entity", entity},
                {"entity_id", nullable(q.optText(5))}};
    if (auto student = q.optText(9))
        out["student"] = {{"id", *student}, {"name", nullable(q.optText(10))}};
    else
        out["student"] = nullptr;
    // Money: the amount the payment counted before and after the change (a
    // void leaves it counting nothing) and its receipt number.
    json amountBefore = nullptr, amountAfter = nullptr, receiptBefore = nullptr;
    if (entity == "payment") {
        amountBefore = numberIn(before, "amount");
        amountAfter = action == "void" ? json(0.0) : numberIn(after, "amount");
        // Filled only when the receipt number changed. Going from "R-1" to "R-2" gives "R-1"; an
        // unchanged number leaves it null.
        if (textIn(before, "receipt_number") != textIn(after, "receipt_number"))
            receiptBefore = textIn(before, "receipt_number");
    }
    out["receipt_number"] = nullable(q.optText(11));
    out["receipt_number_before"] = receiptBefore;
    out["amount_before"] = amountBefore;
    out["amount_after"] = amountAfter;
    out["reason"] = action == "void" ? textIn(after, "void_reason") : json(nullptr);
    out["before"] = std::move(before);
    out["after"] = std::move(after);
    return out;
}

} // namespace

std::string auditAction(const std::string& action, const std::string& entity)
{
    struct Name {
        const char* action;
        const char* entity;
        const char* name;
    };
    static constexpr Name names[] = {
        {"create", "student", "registration"},
        {"update", "student", "student_edit"},
        {"delete", "student", "student_removal"},
        {"create", "payment", "payment"},
        {"update", "payment", "payment_correction"},
        {"void", "payment", "payment_void"},
        {"update", "settings", "settings"},
        {"create", "section", "list_add"},
        {"delete", "section", "list_removal"},
        {"create", "transportation_sector", "list_add"},
        {"delete", "transportation_sector", "list_removal"},
        {"update", "user", "role_change"},
        {"login", "device", "sign_in"},
        {"logout", "token", "sign_out"},
        {"seed", "demo", "demo_data"},
    };
    for (const auto& n : names)
        if (action == n.action && entity == n.entity)
            return n.name;
    // A pair not in the table falls back to the stored words, so ("create", "user") becomes
    // "create_user".
    return action + "_" + entity;
}

AuditPage auditTrail(Connection& db, const AuditQuery& q)
{
    // Checked before any query runs, so an unknown user_id is rejected instead of returning an
    // empty page.
    if (q.userId && !UserRepository(db).findById(*q.userId))
        throw validationError("user_id", "المستخدم غير موجود.");
    Where w = buildWhere(q);
    AuditPage page;
    // Created before both queries so that it spans the count and the page.
    ReadSnapshot snapshot(db);
    {
        auto count = db.prepare("SELECT COUNT(*) FROM audit_log l" + w.sql);
        w.bind(count);
        page.total = count.step() ? count.int64(0) : 0;
    }
    // In SQLite, NULL joined to text gives NULL, so a missing father or last name becomes '' and
    // trim removes the leftover space. Ordering by id after the time keeps rows that share a
    // timestamp in a fixed order across pages.
    auto stmt = db.prepare("SELECT l.id, l.at, l.user_id, l.action, l.entity, l.entity_id, l.before_json, l.after_json, "
                           "COALESCE(u.name, l.username), l.student_id, "
                           "trim(s.first_name || ' ' || COALESCE(s.father_name || ' ', '') || COALESCE(s.last_name, '')), "
                           "l.receipt_number FROM audit_log l LEFT JOIN users u ON u.id = l.user_id "
                           "LEFT JOIN students s ON s.id = l.student_id" +
                           w.sql + " ORDER BY l.at DESC, l.id DESC LIMIT ? OFFSET ?");
    w.bind(stmt);
    // LIMIT and OFFSET follow the filter parameters. With three filters they take positions 4 and
    // 5, and page 3 at 20 per page skips 40 rows.
    const int next = static_cast<int>(w.params.size()) + 1;
    stmt.bind(next, q.perPage);
    stmt.bind(next + 1, (q.page - 1) * q.perPage);
    while (stmt.step())
        page.rows.push_back(row(stmt));
    return page;
}

} // namespace vestra
