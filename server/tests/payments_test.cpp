#include "test_server.h"

#include "domain/settings.h"

#include <thread>

namespace vestra::test {

using PaymentsTest = ServerTest;

namespace {
json paymentBody(const json& student, const json& amount, const std::string& receipt)
{
    return {{"financial_account_id", student["financial_account"]["id"]},
            {"student_id", student["id"]},
            {"payment_date", "2026-12-16"},
            {"amount", amount},
            {"receipt_number", receipt}};
}
json with(json body, const std::string& key, const json& value)
{
    body[key] = value;
    return body;
}
} // namespace

TEST_F(PaymentsTest, PaymentIsRecordedAndTheAccountUpdated)
{
    json s = createStudent({{"base_amount", 500000.0}});
    json answer = pay(s, 150000.0, " 45012 ");
    EXPECT_EQ(answer["data"]["receipt_number"], "45012");
    EXPECT_DOUBLE_EQ(answer["data"]["amount"].get<double>(), 150000.0);
    EXPECT_EQ(answer["data"]["financial_account"]["status"], "partial");

    json rows = get("/api/financial-accounts").body;
    ASSERT_EQ(rows["data"].size(), 1u);
    const json& row = rows["data"][0];
    EXPECT_EQ(row["id"], s["financial_account"]["id"]);
    EXPECT_EQ(row["student_id"], s["id"]);
    EXPECT_EQ(row["payment_status"], "partial");
    EXPECT_EQ(row["status_text"], "مسدّد جزئياً");
    EXPECT_DOUBLE_EQ(row["remaining_amount"].get<double>(), 350000.0);
    EXPECT_EQ(row["student"]["first_name"], "سامر");
    EXPECT_DOUBLE_EQ(rows["summary"]["total_remaining_amount"].get<double>(), 350000.0);
    EXPECT_EQ(rows["summary"]["unpaid_students_count"], 1);

    json listed = get("/api/students").body["data"][0]["financial_account"];
    EXPECT_DOUBLE_EQ(listed["paid_amount"].get<double>(), 150000.0);
    ASSERT_EQ(listed["payments"].size(), 1u);
    EXPECT_EQ(listed["payments"][0]["receipt_number"], "45012");

    pay(s, 350000, "45013");
    EXPECT_EQ(get("/api/financial-accounts?filter=paid").body["meta"]["total"], 1);
}

TEST_F(PaymentsTest, TakenReceiptNumberIsRefusedAndSafeRepeatRecordsNothing)
{
    json s = createStudent();
    json first = pay(s, 1000, "777");
    Reply repeat = post("/api/payments", paymentBody(s, 1000.0, "777"));
    EXPECT_EQ(repeat.status, 201);
    EXPECT_EQ(repeat.body["data"]["id"], first["data"]["id"]);

    json other = createStudent();
    for (const json& body : {paymentBody(s, 2000.0, "777"), paymentBody(other, 1000.0, "777")}) {
        Reply taken = post("/api/payments", body);
        EXPECT_EQ(taken.status, 422);
        EXPECT_EQ(taken.body["message"], "The receipt number has already been taken.");
        EXPECT_EQ(taken.body["errors"]["receipt_number"][0], "The receipt number has already been taken.");
        EXPECT_EQ(taken.body["code"], "receipt_taken");
    }
    auto q = db().prepare("SELECT COUNT(*) FROM payments");
    q.step();
    EXPECT_EQ(q.int64(0), 1);
}

TEST_F(PaymentsTest, InvalidPaymentsAreRefused)
{
    json s = createStudent();
    json other = createStudent();
    struct Case {
        json body;
        int status;
    } cases[] = {
        {paymentBody(s, 0, "A1"), 422},
        {paymentBody(s, -5, "A2"), 422},
        {paymentBody(s, "abc", "A3"), 422},
        {paymentBody(s, nullptr, "A4"), 422},
        {paymentBody(s, 1e300, "A5"), 422},
        {paymentBody(s, 100, ""), 422},
        {with(paymentBody(s, 100, "A6"), "student_id", other["id"]), 422},
        {with(paymentBody(s, 100, "A7"), "financial_account_id", 99999), 404},
        {with(paymentBody(s, 100, "A8"), "payment_date", "yesterday"), 422},
        {with(paymentBody(s, 100, "A9"), "payment_date", "1999-12-31"), 422},
        {with(paymentBody(s, 100, "A10"), "payment_date", "2101-01-01"), 422},
        {paymentBody(s, 100'000'000.01, "A11"), 422},
        {paymentBody(s, 100, "A12\u202E"), 422},
        {paymentBody(s, 100, "A\u200B13"), 422},
        {paymentBody(s, 100, "A\t14"), 422},
    };
    for (const auto& c : cases) {
        Reply reply = post("/api/payments", c.body);
        EXPECT_EQ(reply.status, c.status) << c.body.dump();
        EXPECT_EQ(reply.body["code"], c.status == 404 ? "not_found" : "validation") << c.body.dump();
    }
    EXPECT_DOUBLE_EQ(get("/api/students").body["data"][1]["paid_amount"].get<double>(), 0.0);

    // The edges themselves are accepted; the largest amount is a setting.
    EXPECT_EQ(post("/api/payments", with(paymentBody(s, 100, "B-1 / 2"), "payment_date", "2000-01-01")).status, 201);
    saveMaxAmount(db(), 50 * 100);
    EXPECT_EQ(post("/api/payments", paymentBody(s, 51, "B2")).status, 422);
    EXPECT_EQ(post("/api/payments", paymentBody(s, 50, "B3")).status, 201);
}

TEST_F(PaymentsTest, TwentyConcurrentRequestsWithOneReceiptRecordOnePayment)
{
    json s = createStudent({{"base_amount", 5000000.0}});
    std::vector<int> statuses(20);
    std::vector<std::thread> threads;
    for (int i = 0; i < 20; ++i)
        threads.emplace_back([&, i] {
            // A request that got no answer at all (the burst of connections
            // can be dropped under load) is sent again, as a client would.
            for (int attempt = 0; attempt < 5 && statuses[i] == 0; ++attempt)
                statuses[i] = post("/api/payments", paymentBody(s, 1000.0 + i, "R-20")).status;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 422), 19);
    auto q = db().prepare("SELECT COUNT(*), SUM(amount) FROM payments");
    q.step();
    EXPECT_EQ(q.int64(0), 1);
    auto paid = db().prepare("SELECT paid_amount FROM financial_accounts");
    paid.step();
    EXPECT_EQ(paid.int64(0), q.int64(1));
}

TEST_F(PaymentsTest, CorrectionRecomputesTheAccount)
{
    json s = createStudent({{"base_amount", 100000.0}});
    json p = pay(s, 40000, "C-1");
    pay(s, 10000, "C-2");
    std::string path = "/api/payments/" + std::to_string(p["data"]["id"].get<long long>());

    Reply fixed = put(path, {{"amount", 60000.0}, {"receipt_number", "C-10"}});
    ASSERT_EQ(fixed.status, 200) << fixed.raw;
    EXPECT_EQ(fixed.body["data"]["receipt_number"], "C-10");
    json account = get("/api/students").body["data"][0]["financial_account"];
    EXPECT_DOUBLE_EQ(account["paid_amount"].get<double>(), 70000.0);
    EXPECT_DOUBLE_EQ(account["remaining_amount"].get<double>(), 30000.0);

    Reply taken = put(path, {{"amount", 60000.0}, {"receipt_number", "C-2"}});
    EXPECT_EQ(taken.status, 422);
    EXPECT_EQ(taken.body["message"], "The receipt number has already been taken.");
    EXPECT_EQ(put(path, {{"amount", 0}}).status, 422);
    EXPECT_EQ(put("/api/payments/99999", {{"amount", 5.0}}).status, 404);
    auto audit = db().prepare("SELECT COUNT(*) FROM audit_log WHERE entity = 'payment'");
    audit.step();
    EXPECT_EQ(audit.int64(0), 3);
}

} // namespace vestra::test
