/*
 * Builds the dashboard and statistics JSON from the per-stage, grade and status rows kept in
 * account_totals and the per-month sums in payment_months, rather than scanning accounts. Only the
 * late-payer count goes through StudentRepository, with a late-only filter. dashboardJson covers
 * all stages. statisticsJson can narrow every figure to one stage, checked to exist first, and
 * adds a distribution chart and a twelve-month series. Money stays in cents until toPounds writes
 * it out.
 */
#include "domain/reports.h"

#include "core/money.h"
#include "core/time_util.h"
#include "domain/student_records.h"
#include "domain/student_repository.h"
#include "domain/system_lists.h"
#include "input/input_error.h"

#include <array>
#include <cmath>
#include <map>

namespace vestra {

namespace {

// Student counts by status, owing and bus counts, and money in cents, all summed from
// account_totals.
struct Totals {
    std::int64_t students = 0, paid = 0, partial = 0, unpaid = 0, owing = 0, bus = 0;
    Cents net = 0, collected = 0, remaining = 0;
};

// From the totals the writes keep per stage, grade and status.
Totals totals(Connection& db, std::optional<std::int64_t> stageId)
{
    // Every sum is wrapped in COALESCE, so an empty table or a stage with no rows yields zeros
    // rather than NULL. An aggregate without GROUP BY always gives exactly one row.
    std::string sql = "SELECT COALESCE(SUM(students), 0), COALESCE(SUM(CASE WHEN status = 'paid' THEN students END), 0), "
                      "COALESCE(SUM(CASE WHEN status = 'partial' THEN students END), 0), "
                      "COALESCE(SUM(CASE WHEN status = 'unpaid' THEN students END), 0), COALESCE(SUM(owing), 0), "
                      "COALESCE(SUM(bus), 0), COALESCE(SUM(net), 0), COALESCE(SUM(paid), 0), "
                      "COALESCE(SUM(remaining), 0) FROM account_totals";
    if (stageId)
        sql += " WHERE stage_id = ?";
    auto q = db.prepare(sql);
    if (stageId)
        q.bindAll(*stageId);
    Totals t;
    if (q.step()) {
        t.students = q.int64(0);
        t.paid = q.int64(1);
        t.partial = q.int64(2);
        t.unpaid = q.int64(3);
        t.owing = q.int64(4);
        t.bus = q.int64(5);
        t.net = q.int64(6);
        t.collected = q.int64(7);
        t.remaining = q.int64(8);
    }
    return t;
}

std::int64_t lateCount(Connection& db, const LateRule& rule, const std::string& today,
                       std::optional<std::int64_t> stageId)
{
    // Counts with the same late rule and day as the caller, limited to the stage when one is
    // given.
    StudentFilter filter;
    filter.stageId = stageId;
    filter.lateOnly = true;
    filter.lateRule = rule;
    filter.today = today;
    return StudentRepository(db).count(filter);
}

double collectedShare(const Totals& t)
{
    // No net amount means no share, which also keeps the division below off zero.
    if (t.net <= 0)
        return 0;
    // Capped at 1, so collecting more than is owed reads as fully collected: 150 collected on 100
    // net gives 1.0, not 1.5.
    return std::min(1.0, static_cast<double>(t.collected) / static_cast<double>(t.net));
}

// Rounds to two decimal places: 66.666 becomes 66.67.
double round2(double value) { return std::round(value * 100.0) / 100.0; }

json distribution(Connection& db, std::optional<std::int64_t> stageId)
{
    // With a stage, the chart lists that stage's grades; without one, every stage. A correlated
    // subquery does the counting, so a grade or stage with no totals still appears, with 0.
    std::string sql =
        stageId ? "SELECT g.id, g.name, (SELECT COALESCE(SUM(t.students), 0) FROM account_totals t "
                  "WHERE t.grade_id = g.id) FROM grades g WHERE g.stage_id = ? ORDER BY g.id"
                : "SELECT st.id, st.name, (SELECT COALESCE(SUM(t.students), 0) FROM account_totals t "
                  "WHERE t.stage_id = st.id) FROM stages st ORDER BY st.id";
    auto q = db.prepare(sql);
    if (stageId)
        q.bindAll(*stageId);
    json out = json::array();
    while (q.step())
        out.push_back({{"id", q.int64(0)}, {"label", q.text(1)}, {"count", q.int64(2)}});
    return out;
}

json lastTwelveMonths(Connection& db, const std::string& today, std::optional<std::int64_t> stageId)
{
    // The collections the payments keep per month and stage.
    std::string sql = "SELECT month, SUM(amount) FROM payment_months WHERE month >= ?";
    if (stageId)
        sql += " AND stage_id = ?";
    sql += " GROUP BY month";
    auto q = db.prepare(sql);
    // The lower bound is the month eleven back, matching the oldest entry the loop below emits.
    q.bind(1, monthBefore(today, 11));
    if (stageId)
        q.bind(2, *stageId);
    std::map<std::string, Cents> sums;
    while (q.step())
        sums[q.text(0)] = q.int64(1);
    json out = json::array();
    // Walks from eleven months back to the current month, giving twelve entries oldest first. A
    // month with no payments reads 0 because indexing the map inserts it with zero cents.
    for (int back = 11; back >= 0; --back) {
        std::string month = monthBefore(today, back);
        // Takes the two month digits of a YYYY-MM text, so "05" gives 5.
        int number = std::stoi(month.substr(5, 2));
        out.push_back({{"month", month}, {"month_name", levantineMonth(number)}, {"amount", toPounds(sums[month])}});
    }
    return out;
}

} // namespace

const char* levantineMonth(int month)
{
    static constexpr std::array<const char*, 12> names = {
        "كانون الثاني", "شباط", "آذار", "نيسان", "أيار", "حزيران",
        "تموز", "آب", "أيلول", "تشرين الأول", "تشرين الثاني", "كانون الأول"};
    // Numbers outside 1–12 give an empty name rather than indexing past the array.
    return month >= 1 && month <= 12 ? names[static_cast<std::size_t>(month - 1)] : "";
}

json dashboardJson(Connection& db, const LateRule& rule, const std::string& today)
{
    Totals t = totals(db, std::nullopt);
    std::int64_t late = lateCount(db, rule, today, std::nullopt);
    // not_fully_paid counts every student whose status is not paid. collection_percentage is
    // rounded to four places, so a share of 0.123456 gives 0.1235.
    return {{"header_stats",
             {{"total_students", t.students}, {"fully_paid", t.paid}, {"not_fully_paid", t.students - t.paid}}},
            {"quick_access", {{"total_students", t.students}, {"due_installments", t.owing}, {"late_payers", late}}},
            {"financial_overview",
             {{"total_net_amount", toPounds(t.net)},
              {"total_paid_amount", toPounds(t.collected)},
              {"total_remaining_amount", toPounds(t.remaining)},
              // A share between 0 and 1 (0.25 = 25 %).
              {"collection_percentage", std::round(collectedShare(t) * 10000.0) / 10000.0}}}};
}

json statisticsJson(Connection& db, const LateRule& rule, const std::string& today,
                    std::optional<std::int64_t> stageId, const std::string& period)
{
    // An unknown stage gets a 404 before any total is read; without this check it would report
    // zeros.
    if (stageId && !stageExists(db, *stageId))
        throw notFound("المرحلة غير موجودة.");
    Totals t = totals(db, stageId);
    // collection_rate is a percentage with two decimals: a share of 2/3 gives 66.67.
    return {{"period", period},
            {"stage_id", stageId ? json(*stageId) : json(nullptr)},
            {"overview",
             {{"total_students", t.students},
              {"collection_rate", round2(collectedShare(t) * 100.0)},
              {"bus_students", t.bus},
              {"late_payers", lateCount(db, rule, today, stageId)}}},
            {"payment_status", {{"fully_paid", t.paid}, {"partially_paid", t.partial}, {"unpaid", t.unpaid}}},
            {"distribution_chart", distribution(db, stageId)},
            {"financial_collection_last_12_months", lastTwelveMonths(db, today, stageId)}};
}

} // namespace vestra
