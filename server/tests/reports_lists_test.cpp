/*
 * Checks the server's reports, dashboards, settings and fixed lists against figures worked out by
 * hand or counted straight from the database. ReportsTest adds seedKnownSet, which registers three
 * students with known fees, payments and registration dates; the dashboard and statistics tests
 * read their expected numbers from that set. One test runs a sequence of writes and, after each,
 * compares the running totals the server keeps (account_totals, payment_months,
 * students.owing_paid, accounts' paid_amount) with the same figures recomputed by SQL over every
 * student and payment. SettingsTest and ListsTest use the plain ServerTest fixture for settings
 * validation and for adding and removing sections and transport sectors.
 */
#include "test_server.h"

#include "domain/student_records.h"

namespace vestra::test {

class ReportsTest : public ServerTest {
protected:
    // Three students (today is 2026-12-16): one paid in full, one partly paid
    // in March, one registered in May who paid nothing (late).
    void seedKnownSet()
    {
        // Nets come to 1,000,000, then 2,000,000 plus 500,000 bus fees = 2,500,000, then
        // 1,500,000: 5,000,000 in all. Only 1,500,000 of it is paid (this student in full, the
        // next one 500,000).
        json a = createStudent({{"educational_stage_id", 1}, {"grade_id", 1}, {"base_amount", 1000000.0}});
        pay(a, 1000000, "K-1");
        json b = createStudent({{"educational_stage_id", 2}, {"grade_id", 5}, {"base_amount", 2000000.0},
                                {"transportation_type", "bus"}, {"transport_fees", 500000.0}});
        // Posted directly rather than through pay() so the body can carry its own payment_date,
        // which places this payment in a different month of the collection series than the first
        // student's.
        json body = {{"financial_account_id", b["financial_account"]["id"]}, {"student_id", b["id"]},
                     {"payment_date", "2026-03-10"}, {"amount", 500000.0}, {"receipt_number", "K-2"}};
        ASSERT_EQ(post("/api/payments", body).status, 201);
        json c = createStudent({{"educational_stage_id", 2}, {"grade_id", 6}, {"base_amount", 1500000.0}});
        // Backdating the registration makes this student, who owes everything, the one late payer
        // in the set.
        setRegistered(c["id"], "2026-05-01");
    }
};

TEST_F(ReportsTest, DashboardFigures)
{
    seedKnownSet();
    json d = get("/api/dashboard").body["data"];
    // Only the first student has nothing left to pay, so 1 fully paid and 2 not.
    EXPECT_EQ(d["header_stats"], json({{"total_students", 3}, {"fully_paid", 1}, {"not_fully_paid", 2}}));
    EXPECT_EQ(d["quick_access"]["late_payers"], 1);
    // Only the third student is late; the second and third both still owe, so due_installments
    // counts 2.
    EXPECT_EQ(d["quick_access"]["due_installments"], 2);
    const json& money = d["financial_overview"];
    EXPECT_DOUBLE_EQ(money["total_net_amount"].get<double>(), 5000000.0);
    EXPECT_DOUBLE_EQ(money["total_paid_amount"].get<double>(), 1500000.0);
    EXPECT_DOUBLE_EQ(money["total_remaining_amount"].get<double>(), 3500000.0);
    // 1,500,000 / 5,000,000 = 0.3. The dashboard gives a fraction here, while the statistics
    // report below gives the same ratio as a percentage (30.0).
    EXPECT_DOUBLE_EQ(money["collection_percentage"].get<double>(), 0.3);
}

// The totals kept by the writes against the same figures counted over every
// student and payment, after each kind of write: registration, payment,
// correction, void, edit (fees, discount, stage and grade, transport),
// deletion.
TEST_F(ReportsTest, KeptTotalsEqualTheScannedFiguresAfterEveryKindOfWrite)
{
    // Reads every row of a nine-column query as a single '|'-joined text, so two queries can be
    // compared as sorted vectors. Both queries must therefore select the same nine figures in the
    // same order and sort the same way.
    auto rows = [this](const std::string& sql) {
        std::vector<std::string> out;
        auto q = db().prepare(sql);
        while (q.step()) {
            std::string row;
            for (int c = 0; c < 9; ++c)
                row += q.text(c) + "|";
            out.push_back(row);
        }
        return out;
    };
    // Kept rows whose figures have all gone back to zero (every student moved out, deleted or paid
    // up) are left out, because the scan below has no group for them.
    const std::string kept = "SELECT stage_id, grade_id, status, students, bus, net, paid, remaining, owing "
                             "FROM account_totals WHERE students <> 0 OR bus <> 0 OR net <> 0 OR paid <> 0 "
                             "OR remaining <> 0 OR owing <> 0 ORDER BY 1, 2, 3";
    // Remaining is clipped at zero per account before summing, so an overpaid account adds 0, not
    // a negative amount. The owing column counts the accounts with a positive balance, and only
    // non-deleted students are grouped.
    const std::string scanned = std::string("SELECT s.stage_id, s.grade_id, ") + kStatusSql +
                                ", COUNT(*), SUM(s.transportation_type = 'bus'), SUM(a.net_amount), "
                                "SUM(a.paid_amount), SUM(MAX(a.net_amount - a.paid_amount, 0)), "
                                "SUM(a.net_amount - a.paid_amount > 0) FROM students s JOIN financial_accounts a "
                                "ON a.student_id = s.id WHERE s.deleted_at IS NULL GROUP BY 1, 2, 3 ORDER BY 1, 2, 3";
    // Runs every comparison at once and tags each failure with the name of the write that came
    // before it, so a mismatch points to the write that broke the totals.
    auto check = [&](const char* step) {
        EXPECT_EQ(rows(kept), rows(scanned)) << "after " << step;
        // Each account's paid total: its payments that are not voided.
        auto paid = db().prepare("SELECT COUNT(*) FROM financial_accounts a WHERE paid_amount <> (SELECT "
                                 "COALESCE(SUM(amount), 0) FROM payments WHERE financial_account_id = a.id "
                                 "AND voided_at IS NULL)");
        ASSERT_TRUE(paid.step());
        EXPECT_EQ(paid.int64(0), 0) << "paid totals after " << step;
        // The paid total kept on each student while something is owed.
        auto stale = db().prepare("SELECT COUNT(*) FROM students s JOIN financial_accounts a ON a.student_id = s.id "
                                  "WHERE s.owing_paid IS NOT (CASE WHEN a.net_amount - a.paid_amount > 0 "
                                  "THEN a.paid_amount END)");
        ASSERT_TRUE(stale.step());
        EXPECT_EQ(stale.int64(0), 0) << "after " << step;
        // Each month's collections per stage, kept and summed anew.
        const std::string monthsScanned = "SELECT substr(p.payment_date, 1, 7), s.stage_id, SUM(p.amount) "
                                          "FROM payments p JOIN financial_accounts a ON a.id = p.financial_account_id "
                                          "JOIN students s ON s.id = a.student_id WHERE p.voided_at IS NULL "
                                          "GROUP BY 1, 2";
        const std::string monthsKept = "SELECT month, stage_id, amount FROM payment_months WHERE amount <> 0";
        // The two EXCEPTs in opposite directions give the rows found on only one side. A sum of
        // zero means the kept months (leaving out those a void or correction brought back to zero)
        // and the scanned months hold the same rows.
        auto months = db().prepare("SELECT (SELECT COUNT(*) FROM (" + monthsKept + " EXCEPT " + monthsScanned +
                                   ")) + (SELECT COUNT(*) FROM (" + monthsScanned + " EXCEPT " + monthsKept + "))");
        ASSERT_TRUE(months.step());
        EXPECT_EQ(months.int64(0), 0) << "payment months after " << step;
        // What the answers show, against counts over the students.
        auto q = db().prepare(std::string("SELECT COUNT(*), COALESCE(SUM(") + kStatusSql +
                              " = 'paid'), 0), COALESCE(SUM(a.net_amount - a.paid_amount > 0), 0) FROM students s "
                              "JOIN financial_accounts a ON a.student_id = s.id WHERE s.deleted_at IS NULL");
        ASSERT_TRUE(q.step());
        json d = get("/api/dashboard").body["data"];
        EXPECT_EQ(d["header_stats"]["total_students"], q.int64(0)) << step;
        EXPECT_EQ(d["header_stats"]["fully_paid"], q.int64(1)) << step;
        EXPECT_EQ(d["quick_access"]["due_installments"], q.int64(2)) << step;
        EXPECT_EQ(get("/api/students").body["meta"]["total"], q.int64(0)) << step;
        // The owing count under the unpaid filter must equal the owing count of the whole list,
        // less the partial filter's total, less the owing count under the paid filter. So the
        // filters split the owing students between them.
        EXPECT_EQ(get("/api/financial-accounts?filter=unpaid").body["summary"]["unpaid_students_count"],
                  get("/api/financial-accounts").body["summary"]["unpaid_students_count"].get<int>() -
                      get("/api/financial-accounts?filter=partial").body["meta"]["total"].get<int>() -
                      get("/api/financial-accounts?filter=paid").body["summary"]["unpaid_students_count"].get<int>())
            << step;
    };

    // b and d take the default stage and grade. c has a zero fee, so its net is 0 and it never
    // owes anything.
    json a = createStudent({{"educational_stage_id", 1}, {"grade_id", 2}, {"base_amount", 1000000.0}});
    json b = createStudent({{"base_amount", 2000000.0}, {"transportation_type", "bus"}, {"transport_fees", 500000.0}});
    json c = createStudent({{"educational_stage_id", 3}, {"grade_id", 11}, {"base_amount", 0.0}});
    json d = createStudent({{"base_amount", 700000.0}, {"discount", 10}});
    check("registrations");
    json first = pay(a, 400000, "T-1");
    // b pays exactly its 2,500,000 net (2,000,000 plus 500,000 bus fees).
    pay(b, 2500000, "T-2");
    pay(d, 100000, "T-3");
    check("payments");
    std::string correction = "/api/payments/" + std::to_string(first["data"]["id"].get<long long>());
    // Correcting the 400,000 payment to 1,000,000 changes a's paid total by +600,000 and pays it
    // in full without adding a payment row.
    ASSERT_EQ(put(correction, {{"amount", 1000000.0}}).status, 200);
    check("a correction that pays the account in full");
    // An overpayment of a, voided next. Paid totals, month totals and status must all go back to
    // what they were before it.
    json extra = pay(a, 50000, "T-4");
    ASSERT_EQ(post("/api/payments/" + std::to_string(extra["data"]["id"].get<long long>()) + "/void",
                   {{"reason", "إيصال مكرر"}})
                  .status,
              200);
    // d's net is 630,000 (700,000 less 10%). The 30,000 payment is voided while d still owes, so
    // owing_paid has to drop back to 100,000.
    json owing = pay(d, 30000, "T-5");
    ASSERT_EQ(post("/api/payments/" + std::to_string(owing["data"]["id"].get<long long>()) + "/void",
                   {{"reason", "مبلغ خطأ"}})
                  .status,
              200);
    check("voids (the student then moves to another stage with the voided payment)");
    auto edit = [&](const json& student, const json& changes) {
        json body = studentBody(changes);
        body["id"] = student["id"];
        Reply reply = put("/api/students/" + student["id"].get<std::string>(), body);
        ASSERT_EQ(reply.status, 200) << reply.raw;
    };
    // a's net rises to 1,200,000 against 1,000,000 paid, so a owes 200,000 again. Its figures move
    // from stage 1 grade 2 to stage 4 grade 14.
    edit(a, {{"educational_stage_id", 4}, {"grade_id", 14}, {"base_amount", 1200000.0}});
    check("a new stage, grade and fee");
    // Half of 2,000,000 with the bus fee dropped gives a net of 1,000,000 against 2,500,000 paid,
    // so remaining is clipped to 0 and the bus count loses one.
    edit(b, {{"base_amount", 2000000.0}, {"transportation_type", "walk"}, {"discount", 50}});
    check("transport dropped and a discount");
    // A 100% discount brings d's net to 0 with 100,000 already paid, so d stops owing.
    edit(d, {{"base_amount", 700000.0}, {"discount", 100}});
    check("a full discount");
    // The zero-fee student and the overpaid one are both removed, so their groups must drop out of
    // the kept totals.
    ASSERT_EQ(del("/api/students/" + c["id"].get<std::string>()).status, 200);
    ASSERT_EQ(del("/api/students/" + b["id"].get<std::string>()).status, 200);
    check("deletions");
}

TEST_F(ReportsTest, StatisticsForAllStagesAndForOneStage)
{
    seedKnownSet();
    Reply reply = get("/api/reports/dashboard?period=%D9%87%D8%B0%D8%A7%20%D8%A7%D9%84%D8%B9%D8%A7%D9%85");
    ASSERT_EQ(reply.status, 200);
    const json& all = reply.body["data"];
    EXPECT_EQ(all["overview"]["total_students"], 3);
    // 1,500,000 of 5,000,000 is 30.0 here, given as a percentage.
    EXPECT_DOUBLE_EQ(all["overview"]["collection_rate"].get<double>(), 30.0);
    EXPECT_EQ(all["overview"]["bus_students"], 1);
    EXPECT_EQ(all["overview"]["late_payers"], 1);
    EXPECT_EQ(all["payment_status"], json({{"fully_paid", 1}, {"partially_paid", 1}, {"unpaid", 1}}));
    // With no stage chosen, the chart has one entry per stage: one student in the first stage, two
    // in the second.
    ASSERT_EQ(all["distribution_chart"].size(), 4u);
    EXPECT_EQ(all["distribution_chart"][0]["label"], "روضة");
    EXPECT_EQ(all["distribution_chart"][0]["count"], 1);
    EXPECT_EQ(all["distribution_chart"][1]["count"], 2);
    const json& months = all["financial_collection_last_12_months"];
    // The twelve months run from the first month name to the last. The first student's payment
    // falls in the last entry and the backdated 500,000 payment in the third.
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[0]["month_name"], "كانون الثاني");
    EXPECT_EQ(months[11]["month_name"], "كانون الأول");
    EXPECT_DOUBLE_EQ(months[11]["amount"].get<double>(), 1000000.0);
    EXPECT_DOUBLE_EQ(months[2]["amount"].get<double>(), 500000.0);
    EXPECT_EQ(months[2]["month_name"], "آذار");

    // Stage 2 holds the second and third students: nets 2,500,000 + 1,500,000 = 4,000,000 with
    // 500,000 paid, which gives 12.5.
    const json stage = get("/api/reports/dashboard?period=x&stage_id=2").body["data"];
    EXPECT_EQ(stage["overview"]["total_students"], 2);
    EXPECT_DOUBLE_EQ(stage["overview"]["collection_rate"].get<double>(), 12.5);
    ASSERT_EQ(stage["distribution_chart"].size(), 6u) << "one entry per grade of the stage";
    EXPECT_EQ(stage["distribution_chart"][1]["label"], "ثاني");
    EXPECT_EQ(stage["distribution_chart"][1]["count"], 1);
    // The first student's payment is outside stage 2, so the stage's last month shows nothing
    // collected.
    EXPECT_DOUBLE_EQ(stage["financial_collection_last_12_months"][11]["amount"].get<double>(), 0.0);

    // An unknown stage id gives 404, while a stage id that is not a number fails validation with
    // 422.
    EXPECT_EQ(get("/api/reports/dashboard?stage_id=99").status, 404);
    EXPECT_EQ(get("/api/reports/dashboard?stage_id=abc").status, 422);
}

using SettingsTest = ServerTest;

TEST_F(SettingsTest, LatePayerConditionsAreValidated)
{
    json defaults = get("/api/settings/late-payers").body["data"];
    EXPECT_EQ(defaults["late_days_threshold"], 90);
    EXPECT_DOUBLE_EQ(defaults["late_max_paid_amount"].get<double>(), 2000000.0);

    // Negative, too large, non-numeric, fractional and missing values are each refused on their
    // own with 422.
    json invalid[] = {
        {{"late_days_threshold", -1}},        {{"late_days_threshold", 100000}},
        {{"late_days_threshold", "abc"}},     {{"late_days_threshold", 1.5}},
        {{"late_max_paid_amount", -1}},       {{"late_max_paid_amount", "x"}},
        {{"late_max_paid_amount", 1e13}},     json::object(),
    };
    for (const auto& body : invalid)
        EXPECT_EQ(post("/api/settings/late-payers", body).status, 422) << body.dump();

    // A numeric string is accepted for the day threshold and stored as the integer 60, unlike
    // "abc" above.
    ASSERT_EQ(post("/api/settings/late-payers", {{"late_days_threshold", "60"}, {"late_max_paid_amount", 1500000.0}})
                  .status,
              200);
    json saved = get("/api/settings/late-payers").body["data"];
    EXPECT_EQ(saved["late_days_threshold"], 60);
    EXPECT_DOUBLE_EQ(saved["late_max_paid_amount"].get<double>(), 1500000.0);
}

using ListsTest = ServerTest;

TEST_F(ListsTest, FixedListsAndConstants)
{
    json stages = get("/api/educational-stages").body["data"];
    ASSERT_EQ(stages.size(), 4u);
    EXPECT_EQ(stages[3], json({{"id", 4}, {"name", "ثانوي"}}));
    json grades = get("/api/grades").body["data"];
    // Fifteen grades. The last one belongs to stage 4 and carries both the plain stage_id and a
    // nested educational_stage object.
    ASSERT_EQ(grades.size(), 15u);
    EXPECT_EQ(grades[14]["stage_id"], 4);
    EXPECT_EQ(grades[14]["educational_stage"]["id"], 4);
    json constants = get("/api/system-constants").body["data"];
    EXPECT_EQ(constants["academic_statuses"][0]["id"], "regular");
    EXPECT_TRUE(constants["health_statuses"][0]["id"].is_string());
    EXPECT_TRUE(constants["installments_options"][0]["id"].is_number_integer());
}

TEST_F(ListsTest, SectionsAndSectorsCanBeAddedAndRemovedWhenUnused)
{
    // Each kind gives its endpoint, two distinct valid bodies, bodies that must be refused, and
    // the student field that links a student to an entry of that kind.
    struct Kind {
        std::string path;
        json valid, other;
        std::vector<json> invalid;
        std::string studentKey;
    } kinds[] = {
        {"/api/sections",
         {{"name", "شعبة أ"}, {"grade_id", 5}, {"capacity", 30}},
         {{"name", "شعبة ب"}, {"grade_id", 5}, {"capacity", 30}},
         {{{"name", "  "}, {"grade_id", 5}}, {{"name", "شعبة ج"}, {"grade_id", 999}}, {{"name", "شعبة ج"}}},
         "section_id"},
        {"/api/transportation-sectors", {{"name", "المزة"}}, {{"name", "جرمانا"}}, {{{"name", ""}}, json::object()},
         "transportation_sector_id"},
    };
    for (const auto& kind : kinds) {
        Reply added = post(kind.path, kind.valid);
        ASSERT_EQ(added.status, 201) << kind.path << added.raw;
        Reply other = post(kind.path, kind.other);
        ASSERT_EQ(other.status, 201);
        // Posting the first body again clashes on its name and gives 422 with the code
        // duplicate_name.
        Reply duplicate = post(kind.path, kind.valid);
        EXPECT_EQ(duplicate.status, 422) << "duplicate " << kind.path;
        EXPECT_EQ(duplicate.body["code"], "duplicate_name") << kind.path;
        for (const auto& body : kind.invalid)
            EXPECT_EQ(post(kind.path, body).status, 422) << kind.path << body.dump();
        // Two entries means neither the duplicate nor the invalid bodies added a row.
        EXPECT_EQ(get(kind.path).body["data"].size(), 2u);

        long long usedId = added.body["data"]["id"];
        // A student now points at the first entry, which blocks its deletion. The second entry is
        // unused and can be deleted.
        createStudent({{kind.studentKey, usedId}});
        Reply inUse = del(kind.path + "/" + std::to_string(usedId));
        EXPECT_EQ(inUse.status, 422) << kind.path;
        EXPECT_FALSE(inUse.body["message"].get<std::string>().empty());
        EXPECT_EQ(inUse.body["code"], "in_use") << kind.path;
        EXPECT_EQ(del(kind.path + "/" + std::to_string(other.body["data"]["id"].get<long long>())).status, 200);
        EXPECT_EQ(del(kind.path + "/99999").status, 404);
        EXPECT_EQ(get(kind.path).body["data"].size(), 1u);
    }
    // The one section left after the loop is the one in use, with grade 5 both as an id and as a
    // nested object.
    json sections = get("/api/sections").body["data"];
    EXPECT_EQ(sections[0]["grade_id"], 5);
    EXPECT_EQ(sections[0]["grade"]["id"], 5);
}

} // namespace vestra::test
