// The day's collections: rows of the payments recorded in the range (not
// voided), the range's voids apart, totals per day, recorder and stage and
// over the whole range, for an admin (everyone's) and a clerk (their own);
// the kept per-day figures against a count of every payment; and bad input.

#include "test_server.h"

#include "domain/user_repository.h"

#include <set>

namespace vestra::test {

namespace {

// Fixture adding two clerk sessions, rana_ and omar_, to the admin session token_ that ServerTest
// provides, with helpers that record a payment under a chosen session and read the collections
// report under one.
class CollectionsTest : public ServerTest {
protected:
    // ServerTest::SetUp runs first because signInNew and db() below need what it prepares; the
    // clerks' numeric ids are then looked up because the report's user_id filter and its clerk
    // objects use ids, not usernames.
    void SetUp() override
    {
        ServerTest::SetUp();
        rana_ = signInNew("rana", Role::Clerk);
        omar_ = signInNew("omar", Role::Clerk);
        ranaId_ = UserRepository(db()).find("rana")->id;
        omarId_ = UserRepository(db()).find("omar")->id;
    }

    // No payment_date is sent, so each payment takes its day from the server clock that setToday
    // sets; the body carries both the student id and the nested financial account id that
    // createStudent returned.
    json payAs(const std::string& token, const json& student, double amount, const std::string& receipt)
    {
        json body = {{"financial_account_id", student["financial_account"]["id"]},
                     {"student_id", student["id"]},
                     {"amount", amount},
                     {"receipt_number", receipt}};
        Reply reply = sendWith(token, "POST", "/api/payments", &body);
        EXPECT_EQ(reply.status, 201) << reply.raw;
        return reply.body["data"];
    }

    // Three days: on the 14th Rana takes R1 (kindergarten) and Omar R2
    // (primary); on the 15th Rana takes R3 (primary) and the admin R4
    // (kindergarten); on the 16th the admin voids R3.
    void seedThreeDays()
    {
        // Only this student is placed in stage 1; the other two keep createStudent's stage, which
        // is not 1, since the stage_id=1 case returns only R1 and R4 and no void.
        json kinder = createStudent({{"educational_stage_id", 1}, {"grade_id", 2}, {"base_amount", 2000000.0}});
        json primary = createStudent({{"first_name", "ليلى"}, {"base_amount", 2000000.0}});
        json other = createStudent({{"first_name", "هادي"}, {"base_amount", 2000000.0}});
        setToday("2026-12-14");
        payAs(rana_, kinder, 100000, "R1");
        payAs(omar_, primary, 200000, "R2");
        setToday("2026-12-15");
        // Kept so its id can be voided below; its row is the one that must leave the rows and
        // appear in the voids.
        r3_ = payAs(rana_, other, 300000, "R3");
        payAs(token_, kinder, 50000, "R4");
        // The void is made on the 16th, a day with no payments, and the cases show it listed by
        // that day: the 16th alone shows R3 in the voids, while the 15th alone shows no void.
        setToday("2026-12-16");
        ASSERT_EQ(post("/api/payments/" + std::to_string(r3_["id"].get<long long>()) + "/void",
                       {{"reason", "دفعة مكررة"}})
                      .status,
                  200);
    }

    Reply report(const std::string& token, const std::string& query)
    {
        return sendWith(token, "GET", "/api/reports/collections" + query);
    }

    std::string rana_, omar_;
    std::int64_t ranaId_ = 0, omarId_ = 0;
    json r3_;
};

// Keeps the reply's order, so each comparison also checks that rows come in the order they were
// recorded (R1, R2, R4).
std::vector<std::string> receipts(const json& rows)
{
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row["receipt_number"]);
    return out;
}

// Sums only the rows in the reply, so it equals the report's total only when one page holds every
// row, as in the cases below with the default page size.
double rowsTotal(const json& rows)
{
    double total = 0;
    for (const auto& row : rows)
        total += row["amount"].get<double>();
    return total;
}

} // namespace

TEST_F(CollectionsTest, RowsVoidsAndTotalsForEachFilterAndRole)
{
    seedThreeDays();
    const std::string rana = std::to_string(ranaId_), omar = std::to_string(omarId_);
    // One expectation per query: asRana picks the clerk's session, and rows and voids are receipt
    // numbers in reply order.
    struct Case {
        const char* name;
        bool asRana; // otherwise the admin
        std::string query;
        std::vector<std::string> rows;
        double total;
        std::vector<std::string> voids;
    };
    // First case traced: R1 100000 + R2 200000 + R4 50000 = 350000, while the voided R3 (300000)
    // appears only in the voids. An empty query means today, the 16th, so only the void shows; a
    // lone from or a lone to gives that single day. A clerk's report holds only what that clerk
    // recorded, and R3's void counts as rana_'s even though the admin made it.
    const std::vector<Case> cases = {
        {"three days", false, "?from=2026-12-14&to=2026-12-16", {"R1", "R2", "R4"}, 350000, {"R3"}},
        {"the day of the void", false, "?from=2026-12-16&to=2026-12-16", {}, 0, {"R3"}},
        {"today by default", false, "", {}, 0, {"R3"}},
        {"one day, the voided payment left out", false, "?from=2026-12-15", {"R4"}, 50000, {}},
        {"to alone", false, "?to=2026-12-14", {"R1", "R2"}, 300000, {}},
        {"one recorder", false, "?from=2026-12-14&to=2026-12-16&user_id=" + omar, {"R2"}, 200000, {}},
        {"one stage", false, "?from=2026-12-14&to=2026-12-16&stage_id=1", {"R1", "R4"}, 150000, {}},
        {"a recorder's voids", false, "?from=2026-12-14&to=2026-12-16&user_id=" + rana, {"R1"}, 100000, {"R3"}},
        {"a clerk reads their own", true, "?from=2026-12-14&to=2026-12-16", {"R1"}, 100000, {"R3"}},
        {"a clerk names themself", true, "?from=2026-12-14&to=2026-12-16&user_id=" + rana, {"R1"}, 100000,
         {"R3"}},
        {"a clerk's stage", true, "?from=2026-12-14&to=2026-12-16&stage_id=2", {}, 0, {"R3"}},
    };
    // Each case also checks that the grand total is the sum of its rows and that the per-day,
    // per-clerk and per-stage groups each add up to it, so every row falls in exactly one group of
    // each kind.
    for (const auto& c : cases) {
        Reply reply = report(c.asRana ? rana_ : token_, c.query);
        ASSERT_EQ(reply.status, 200) << c.name << reply.raw;
        const json& body = reply.body;
        EXPECT_EQ(receipts(body["data"]), c.rows) << c.name;
        EXPECT_EQ(receipts(body["voids"]), c.voids) << c.name;
        EXPECT_DOUBLE_EQ(body["totals"]["amount"].get<double>(), c.total) << c.name;
        EXPECT_DOUBLE_EQ(rowsTotal(body["data"]), c.total) << c.name << ": the grand total is its rows' sum";
        EXPECT_EQ(body["totals"]["payments"], c.rows.size()) << c.name;
        EXPECT_EQ(body["meta"]["total"], c.rows.size()) << c.name;
        double perDay = 0, perClerk = 0, perStage = 0;
        for (const auto& d : body["totals"]["per_day"])
            perDay += d["amount"].get<double>();
        for (const auto& d : body["totals"]["per_clerk"])
            perClerk += d["amount"].get<double>();
        for (const auto& d : body["totals"]["per_stage"])
            perStage += d["amount"].get<double>();
        EXPECT_DOUBLE_EQ(perDay, c.total) << c.name;
        EXPECT_DOUBLE_EQ(perClerk, c.total) << c.name;
        EXPECT_DOUBLE_EQ(perStage, c.total) << c.name;
    }

    // The fields of a row, of a void and of the groups.
    json all = report(token_, "?from=2026-12-14&to=2026-12-16").body;
    // The first row is R1: its time is 12:00 UTC on the day setToday gave, written with
    // microseconds, and its clerk is an object holding id and username.
    const json& first = all["data"][0];
    EXPECT_EQ(first["recorded_at"], "2026-12-14T12:00:00.000000Z");
    EXPECT_EQ(first["clerk"], json({{"id", ranaId_}, {"name", "rana"}}));
    EXPECT_EQ(first["student"]["name"], "سامر خالد الحلبي");
    EXPECT_EQ(first["stage"]["id"], 1);
    EXPECT_EQ(first["grade"]["id"], 2);
    const json& voided = all["voids"][0];
    EXPECT_EQ(voided["reason"], "دفعة مكررة");
    // The void records both who voided it (the admin) and who recorded the payment, and keeps the
    // two apart.
    EXPECT_EQ(voided["voided_by"]["name"], kUser);
    EXPECT_EQ(voided["clerk"]["name"], "rana");
    EXPECT_DOUBLE_EQ(voided["amount"].get<double>(), 300000.0);
    EXPECT_DOUBLE_EQ(all["totals"]["voids_amount"].get<double>(), 300000.0);
    // 14th: R1 100000 + R2 200000 = 300000 over 2 payments; 15th: only R4, since R3 was voided;
    // the 16th had only the void, so it has no entry.
    EXPECT_EQ(all["totals"]["per_day"],
              json::parse(R"([{"date":"2026-12-14","amount":300000.0,"payments":2},
                              {"date":"2026-12-15","amount":50000.0,"payments":1}])"));
    // Stage 1 comes first here: R1 100000 + R4 50000 = 150000 over 2 payments.
    EXPECT_EQ(all["totals"]["per_stage"][0], json({{"stage_id", 1}, {"name", "روضة"}, {"amount", 150000.0},
                                                   {"payments", 2}}));
    // Compared as a set because the test does not fix the order of per_clerk; std::to_string
    // prints six decimals, which gives strings such as "omar=200000.000000".
    std::set<std::string> clerks;
    for (const auto& clerk : all["totals"]["per_clerk"])
        clerks.insert(clerk["name"].get<std::string>() + "=" + std::to_string(clerk["amount"].get<double>()));
    EXPECT_EQ(clerks, (std::set<std::string>{"office=50000.000000", "omar=200000.000000", "rana=100000.000000"}));

    // Pages: the rows split, the totals the whole range's on every page.
    json second = report(token_, "?from=2026-12-14&to=2026-12-16&per_page=2&page=2").body;
    // With two rows per page the third row, R4, is alone on page 2, and last_page is 3 rows / 2
    // per page, rounded up, = 2.
    EXPECT_EQ(receipts(second["data"]), std::vector<std::string>{"R4"});
    EXPECT_DOUBLE_EQ(second["totals"]["amount"].get<double>(), 350000.0);
    EXPECT_EQ(second["meta"]["last_page"], 2);

    // A clerk may not read another recorder's collections.
    Reply refused = report(rana_, "?user_id=" + omar);
    // Naming another recorder is refused outright rather than narrowed to the clerk's own rows,
    // while naming oneself was accepted above.
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["code"], "forbidden");
}

// Each bad value must give 422 with code validation and an errors object keyed by that parameter;
// get() sends under the admin session, so the user_id cases test values, not permission.
TEST_F(CollectionsTest, BadInputIsA422NamingTheParameter)
{
    struct Case {
        std::string query;
        const char* field;
    };
    // Dates must be real calendar days in YYYY-MM-DD form with no time part, inside the accepted
    // years, and a from after to is blamed on to. The range counts both ends: 2025-01-01 to
    // 2026-02-05 is 365 + 31 + 5 = 401 days and is refused, while one day fewer passes. per_page
    // 0, 501 and an overflowing value are refused, as are pages 0 and 1000001, and ids that are
    // not numbers or that name nothing.
    const std::vector<Case> cases = {
        {"?from=2026-13-01", "from"},
        {"?from=2026-02-30", "from"},
        {"?from=yesterday", "from"},
        {"?from=2026/12/01", "from"},
        {"?from=2026-12-01T00:00:00", "from"},
        {"?to=1999-12-31", "to"},
        {"?from=2101-01-01", "from"},
        {"?from=2026-12-16&to=2026-12-15", "to"},
        {"?from=2025-01-01&to=2026-02-05", "to"},  // 401 days
        {"?per_page=501", "per_page"},
        {"?per_page=0", "per_page"},
        {"?per_page=99999999999999999999", "per_page"},
        {"?page=0", "page"},
        {"?page=1000001", "page"},
        {"?user_id=abc", "user_id"},
        {"?user_id=-3", "user_id"},
        {"?user_id=99999", "user_id"},
        {"?stage_id=9", "stage_id"},
        {"?stage_id=x", "stage_id"},
    };
    for (const auto& c : cases) {
        Reply reply = get("/api/reports/collections" + c.query);
        EXPECT_EQ(reply.status, 422) << c.query << reply.raw;
        EXPECT_EQ(reply.body["code"], "validation") << c.query;
        EXPECT_TRUE(reply.body["errors"].contains(c.field)) << c.query << ' ' << reply.raw;
    }
    // The longest range is taken.
    EXPECT_EQ(get("/api/reports/collections?from=2025-01-01&to=2026-02-04").status, 200);
}

// A whole year of payments (a correction, voids, several recorders and a
// student moved to another stage) against the dashboard's paid figure,
// which leaves voids out too; and the kept per-day figures against a count
// over every payment after each kind of write.
TEST_F(CollectionsTest, AYearEqualsTheDashboardsPaidFigureAndTheKeptDaysTheirPayments)
{
    // Compares the kept payment_days rows with the same figures recomputed from every unvoided
    // payment, grouped by day (the first ten characters of created_at), recorder (no recorder
    // counts as 0) and the student's current stage. Each EXCEPT counts rows found on one side
    // only, so the sum is 0 only when both sets match; kept rows whose payments and amount are
    // both zero are left out.
    auto keptDaysMatch = [this](const char* step) {
        const std::string kept = "SELECT day, user_id, stage_id, payments, amount FROM payment_days WHERE payments <> 0 "
                                 "OR amount <> 0";
        const std::string scanned = "SELECT substr(p.created_at, 1, 10), COALESCE(p.user_id, 0), s.stage_id, "
                                    "COUNT(*), SUM(p.amount) FROM payments p JOIN financial_accounts a ON "
                                    "a.id = p.financial_account_id JOIN students s ON s.id = a.student_id "
                                    "WHERE p.voided_at IS NULL GROUP BY 1, 2, 3";
        auto q = db().prepare("SELECT (SELECT COUNT(*) FROM (" + kept + " EXCEPT " + scanned +
                              ")) + (SELECT COUNT(*) FROM (" + scanned + " EXCEPT " + kept + "))");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.int64(0), 0) << "kept days after " << step;
    };
    std::vector<json> students;
    // Stages cycle 1 to 4 with a grade of each (1, 4, 10, 13): students 0 and 4 are in stage 1,
    // students 1 and 5 in stage 2, student 2 in stage 3 and student 3 in stage 4.
    for (int i = 0; i < 6; ++i)
        students.push_back(createStudent({{"educational_stage_id", 1 + i % 4},
                                          {"grade_id", std::vector<int>{1, 4, 10, 13}[i % 4]},
                                          {"base_amount", 5000000.0}}));
    std::vector<json> paid;
    // On each of the six days every student pays once, 36 payments in all, Y-1 to Y-36; student s
    // pays 10000 × (s + 1), recorded by the admin, rana_ or omar_ according to s % 3.
    const char* days[] = {"2026-01-05", "2026-03-17", "2026-06-30", "2026-09-01", "2026-11-11", "2026-12-16"};
    int receipt = 0;
    for (const char* day : days) {
        setToday(day);
        for (std::size_t s = 0; s < students.size(); ++s) {
            const std::string& token = s % 3 == 0 ? token_ : s % 3 == 1 ? rana_ : omar_;
            paid.push_back(payAs(token, students[s], 10000.0 * static_cast<double>(s + 1),
                                 "Y-" + std::to_string(++receipt)));
        }
    }
    keptDaysMatch("payments");
    auto path = [](const json& payment) { return "/api/payments/" + std::to_string(payment["id"].get<long long>()); };
    // paid is ordered by day, then by student, so paid[3] is student 3 on the first day, its 40000
    // corrected to 77000.
    ASSERT_EQ(put(path(paid[3]), {{"amount", 77000.0}}).status, 200);
    keptDaysMatch("a correction");
    // paid[7] is student 1 on the second day; paid[20] is student 2, the only stage 3 student, on
    // the fourth day.
    ASSERT_EQ(post(path(paid[7]) + "/void", {{"reason", "خطأ"}}).status, 200);
    ASSERT_EQ(post(path(paid[20]) + "/void", {{"reason", "خطأ"}}).status, 200);
    keptDaysMatch("voids");
    // Student 0 moves from stage 1 to stage 3, and its earlier payments must follow it in the kept
    // figures and in the report.
    json moved = studentBody({{"educational_stage_id", 3}, {"grade_id", 11}, {"base_amount", 5000000.0}});
    moved["id"] = students[0]["id"];
    ASSERT_EQ(put("/api/students/" + students[0]["id"].get<std::string>(), moved).status, 200);
    keptDaysMatch("a student moved to another stage");

    // 500 per page holds all 36 − 2 = 34 unvoided payments, so the page's rows sum to the year's
    // total.
    json year = get("/api/reports/collections?from=2026-01-01&to=2026-12-31&per_page=500").body;
    json dashboard = get("/api/dashboard").body["data"]["financial_overview"];
    EXPECT_DOUBLE_EQ(year["totals"]["amount"].get<double>(), dashboard["total_paid_amount"].get<double>());
    EXPECT_DOUBLE_EQ(rowsTotal(year["data"]), year["totals"]["amount"].get<double>());
    EXPECT_EQ(year["data"].size(), paid.size() - 2);
    EXPECT_EQ(year["voids"].size(), 2u);
    double stage3 = 0;
    for (const auto& stage : year["totals"]["per_stage"])
        if (stage["stage_id"] == 3)
            stage3 = stage["amount"].get<double>();
    // The third student's six payments (one voided) and the moved student's six.
    EXPECT_DOUBLE_EQ(stage3, 5 * 30000.0 + 6 * 10000.0) << "the moved student's payments count in the new stage";
}

} // namespace vestra::test
