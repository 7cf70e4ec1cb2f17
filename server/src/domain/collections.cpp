#include "domain/collections.h"

#include "core/money.h"
#include "core/time_util.h"
#include "domain/system_lists.h"
#include "domain/user_repository.h"
#include "input/input_error.h"

#include <vector>

namespace vestra {

namespace {

json nullable(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }
json nullable(const std::optional<std::int64_t>& number) { return number ? json(*number) : json(nullptr); }

// "first father last", the parts a student has.
std::string studentName(const Statement& q, int first)
{
    std::string name;
    for (int column = first; column < first + 3; ++column) {
        auto part = q.optText(column);
        if (!part || part->empty())
            continue;
        if (!name.empty())
            name += ' ';
        name += *part;
    }
    return name;
}

// A recorder or voider: the id is null for payments recorded without an
// account (the demo data).
json person(const std::optional<std::int64_t>& id, const std::optional<std::string>& name)
{
    return {{"id", id && *id != 0 ? json(*id) : json(nullptr)}, {"name", nullable(name)}};
}

// The filters as SQL over a payments row `p` and its student `s`, with
// their parameters after the range's own.
struct Filter {
    std::string sql;
    std::vector<std::int64_t> params;

    Filter(const CollectionsQuery& q, const std::string& user, const std::string& stage)
    {
        if (q.userId) {
            sql += " AND " + user + " = ?";
            params.push_back(*q.userId);
        }
        if (q.stageId) {
            sql += " AND " + stage + " = ?";
            params.push_back(*q.stageId);
        }
    }

    void bind(Statement& stmt, int index) const
    {
        for (auto value : params)
            stmt.bind(index++, value);
    }
};

// The first instant after the last day: ranges are [from, to + 1 day).
std::string endOf(const CollectionsQuery& q) { return daysAfter(q.to, 1); }

json rows(Connection& db, const CollectionsQuery& q)
{
    Filter filter(q, "p.user_id", "s.stage_id");
    // The recorder's index when one recorder is asked for (their payments
    // in recording order), otherwise the recording time's: a page walks
    // index entries in order and stops once it has its rows.
    const char* index = q.userId ? "payments_recorder" : "payments_recorded";
    auto stmt = db.prepare(
        std::string("SELECT p.id, p.created_at, p.payment_date, p.receipt_number, p.amount, p.user_id, u.name, "
                    "s.id, s.first_name, s.father_name, s.last_name, s.stage_id, st.name, s.grade_id, g.name, "
                    "s.section_id, COALESCE(sec.name, s.section_name) "
                    "FROM payments p INDEXED BY ") +
        index +
        " JOIN students s ON s.account_id = p.financial_account_id "
        "JOIN stages st ON st.id = s.stage_id JOIN grades g ON g.id = s.grade_id "
        "LEFT JOIN sections sec ON sec.id = s.section_id LEFT JOIN users u ON u.id = p.user_id "
        "WHERE p.created_at >= ? AND p.created_at < ? AND p.voided_at IS NULL" +
        filter.sql + " ORDER BY p.created_at, p.id LIMIT ? OFFSET ?");
    stmt.bind(1, q.from);
    stmt.bind(2, endOf(q));
    filter.bind(stmt, 3);
    const int next = 3 + static_cast<int>(filter.params.size());
    stmt.bind(next, q.perPage);
    stmt.bind(next + 1, (q.page - 1) * q.perPage);
    json out = json::array();
    while (stmt.step()) {
        json section = nullptr;
        if (!stmt.isNull(15) || !stmt.isNull(16))
            section = {{"id", nullable(stmt.optInt64(15))}, {"name", nullable(stmt.optText(16))}};
        out.push_back({{"payment_id", stmt.int64(0)},
                       {"recorded_at", stmt.text(1)},
                       {"payment_date", stmt.text(2)},
                       {"receipt_number", stmt.text(3)},
                       {"amount", toPounds(stmt.int64(4))},
                       {"clerk", person(stmt.optInt64(5), stmt.optText(6))},
                       {"student", {{"id", stmt.text(7)}, {"name", studentName(stmt, 8)}}},
                       {"stage", {{"id", stmt.int64(11)}, {"name", stmt.text(12)}}},
                       {"grade", {{"id", stmt.int64(13)}, {"name", stmt.text(14)}}},
                       {"section", section}});
    }
    return out;
}

// The voids made in the range (by void time), of the payments the filters
// select; all of them, as voids are few.
json voids(Connection& db, const CollectionsQuery& q, Cents& total)
{
    Filter filter(q, "p.user_id", "s.stage_id");
    auto stmt = db.prepare(
        "SELECT p.id, p.receipt_number, p.amount, p.void_reason, p.voided_at, p.voided_by, vu.name, p.created_at, "
        "p.user_id, u.name, s.id, s.first_name, s.father_name, s.last_name "
        "FROM payments p INDEXED BY payments_voided JOIN students s ON s.account_id = p.financial_account_id "
        "LEFT JOIN users vu ON vu.id = p.voided_by LEFT JOIN users u ON u.id = p.user_id "
        "WHERE p.voided_at IS NOT NULL AND p.voided_at >= ? AND p.voided_at < ?" +
        filter.sql + " ORDER BY p.voided_at, p.id");
    stmt.bind(1, q.from);
    stmt.bind(2, endOf(q));
    filter.bind(stmt, 3);
    json out = json::array();
    total = 0;
    while (stmt.step()) {
        total += stmt.int64(2);
        out.push_back({{"payment_id", stmt.int64(0)},
                       {"receipt_number", stmt.text(1)},
                       {"amount", toPounds(stmt.int64(2))},
                       {"reason", nullable(stmt.optText(3))},
                       {"voided_at", stmt.text(4)},
                       {"voided_by", person(stmt.optInt64(5), stmt.optText(6))},
                       {"recorded_at", stmt.text(7)},
                       {"clerk", person(stmt.optInt64(8), stmt.optText(9))},
                       {"student", {{"id", stmt.text(10)}, {"name", studentName(stmt, 11)}}}});
    }
    return out;
}

// Totals from the kept per-day figures, grouped by `group` (a column of
// payment_days, or nothing for the whole range), with `label` naming each
// group (SQL, may join stages or users as `x`).
struct Grouped {
    std::string key;   // the group's value, as text
    std::string label; // its name
    std::int64_t payments = 0;
    Cents amount = 0;
};

std::vector<Grouped> keptTotals(Connection& db, const CollectionsQuery& q, const std::string& group,
                                const std::string& label, const std::string& join)
{
    Filter filter(q, "d.user_id", "d.stage_id");
    std::string key = group.empty() ? "''" : "d." + group;
    std::string sql = "SELECT " + key + ", " + label + ", SUM(d.payments), SUM(d.amount) FROM payment_days d " +
                      join + " WHERE d.day >= ? AND d.day <= ?" + filter.sql;
    if (!group.empty())
        sql += " GROUP BY d." + group + " HAVING SUM(d.payments) <> 0 ORDER BY d." + group;
    auto stmt = db.prepare(sql);
    stmt.bind(1, q.from);
    stmt.bind(2, q.to);
    filter.bind(stmt, 3);
    std::vector<Grouped> out;
    while (stmt.step())
        out.push_back({stmt.text(0), stmt.optText(1).value_or(""), stmt.isNull(2) ? 0 : stmt.int64(2),
                       stmt.isNull(3) ? 0 : stmt.int64(3)});
    return out;
}

void checkFilters(Connection& db, const CollectionsQuery& q)
{
    if (q.userId && !UserRepository(db).findById(*q.userId))
        throw validationError("user_id", "المستخدم غير موجود.");
    if (q.stageId && !stageExists(db, *q.stageId))
        throw validationError("stage_id", "المرحلة غير موجودة.");
}

} // namespace

json collectionsJson(Connection& db, const CollectionsQuery& q)
{
    checkFilters(db, q);
    // One snapshot: the rows, the voids and the totals are of one moment,
    // so the grand total is the sum of every page's rows.
    ReadSnapshot snapshot(db);
    json data = rows(db, q);
    Cents voidsTotal = 0;
    json voidList = voids(db, q, voidsTotal);
    const auto voidCount = static_cast<std::int64_t>(voidList.size());
    auto grand = keptTotals(db, q, "", "''", "");
    json perDay = json::array(), perClerk = json::array(), perStage = json::array();
    for (const auto& day : keptTotals(db, q, "day", "''", ""))
        perDay.push_back({{"date", day.key}, {"amount", toPounds(day.amount)}, {"payments", day.payments}});
    for (const auto& clerk : keptTotals(db, q, "user_id", "x.name", "LEFT JOIN users x ON x.id = d.user_id")) {
        std::int64_t id = std::stoll(clerk.key);
        perClerk.push_back({{"user_id", id != 0 ? json(id) : json(nullptr)},
                            {"name", id != 0 ? json(clerk.label) : json(nullptr)},
                            {"amount", toPounds(clerk.amount)},
                            {"payments", clerk.payments}});
    }
    for (const auto& stage : keptTotals(db, q, "stage_id", "x.name", "LEFT JOIN stages x ON x.id = d.stage_id"))
        perStage.push_back({{"stage_id", std::stoll(stage.key)},
                            {"name", stage.label},
                            {"amount", toPounds(stage.amount)},
                            {"payments", stage.payments}});
    const Grouped all = grand.empty() ? Grouped{} : grand.front();
    return {{"data", std::move(data)},
            {"voids", std::move(voidList)},
            {"totals",
             {{"amount", toPounds(all.amount)},
              {"payments", all.payments},
              {"voids_amount", toPounds(voidsTotal)},
              {"voids", voidCount},
              {"per_day", std::move(perDay)},
              {"per_clerk", std::move(perClerk)},
              {"per_stage", std::move(perStage)}}},
            {"filters",
             {{"from", q.from}, {"to", q.to}, {"user_id", nullable(q.userId)}, {"stage_id", nullable(q.stageId)}}}};
}

} // namespace vestra
