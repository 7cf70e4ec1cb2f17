/*
 * Drives the payment endpoints through the test server and checks both the JSON answers and the
 * database rows behind them. Helpers build request bodies (paymentBody, with) and the optional
 * Idempotency-Key header (keyed, requestKey, upper). Other helpers read stored figures straight
 * from the database (figures, accountPaid), so each case compares counts taken before and after
 * its request. The tests cover recording, receipt uniqueness, validation edges, corrections, keyed
 * replays and mismatches, reading a payment back by key, the ninety-day pruning of keys, and
 * bursts of twenty concurrent requests. Answers give amounts in currency units while the database
 * keeps cents, so paid figures are divided or multiplied by 100 when compared.
 */
#include "test_server.h"

#include "core/time_util.h"
#include "domain/payments.h"
#include "domain/settings.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace vestra::test {

using PaymentsTest = ServerTest;

namespace {
// Builds a new-payment body from the json a createStudent call answered, taking the account id
// from its nested financial_account; every body gets the same payment date, 2026-12-16.
json paymentBody(const json& student, const json& amount, const std::string& receipt)
{
    return {{"financial_account_id", student["financial_account"]["id"]},
            {"student_id", student["id"]},
            {"payment_date", "2026-12-16"},
            {"amount", amount},
            {"receipt_number", receipt}};
}
// Takes the body by value, so it returns a changed copy and the caller's body keeps its fields;
// this lets a const original such as first feed many cases, and calls can be nested to change two
// fields.
json with(json body, const std::string& key, const json& value)
{
    body[key] = value;
    return body;
}

// The header of a keyed payment request; none for std::nullopt (an older
// client).
httplib::Headers keyed(const std::optional<std::string>& key)
{
    // An empty string is still a key: it sends the header with an empty value, which the server
    // refuses as idempotency_key_invalid, while std::nullopt sends no header at all.
    if (!key)
        return {};
    return {{"Idempotency-Key", *key}};
}

std::string upper(std::string text)
{
    // Each char passes through unsigned char before std::toupper, so bytes of multi-byte
    // characters reach it as non-negative values; here it turns the hex letters of a key into
    // capitals.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Request keys with letters, so their case can be changed.
std::string requestKey(int n)
{
    // The last group is 0xabc000 + n printed as 12 hex digits: n = 1 gives
    // 6f1c2a4e-8b3d-4c5f-9a7e-000000abc001, whose letters a, b and c let upper() make a
    // differently spelt copy of the same key.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "6f1c2a4e-8b3d-4c5f-9a7e-%012x", 0xabc000 + n);
    return buffer;
}

// The stored payments, what the accounts have been paid (cents), the
// payments' audit rows and the request keys.
struct Figures {
    std::int64_t payments = 0;
    std::int64_t paid = 0;
    std::int64_t audits = 0;
    std::int64_t keys = 0;
};

// Reads all four figures in one statement, so each snapshot comes from a single moment; the totals
// span every account and payment, so the tests compare the difference between two readings, with
// paid in cents.
Figures figures(Connection& db)
{
    auto q = db.prepare("SELECT (SELECT COUNT(*) FROM payments), (SELECT SUM(paid_amount) FROM financial_accounts), "
                        "(SELECT COUNT(*) FROM audit_log WHERE entity = 'payment'), "
                        "(SELECT COUNT(*) FROM payment_request_keys)");
    q.step();
    return {q.int64(0), q.int64(1), q.int64(2), q.int64(3)};
}

// Returns the account's paid amount in cents, which the tests divide by 100.0 to compare with an
// answer's paid_amount in currency units.
std::int64_t accountPaid(Connection& db, const json& accountId)
{
    auto q = db.prepare("SELECT paid_amount FROM financial_accounts WHERE id = ?");
    q.bindAll(accountId.get<std::int64_t>());
    q.step();
    return q.int64(0);
}

// A payment answer's own fields, without its account's figures.
json withoutAccount(json data)
{
    // Dropping financial_account lets a later answer be compared with an earlier one even though
    // the account's paid and remaining amounts have since changed with other payments.
    data.erase("financial_account");
    return data;
}
} // namespace

// A 150000 payment on a 500000 base leaves 350000 remaining and a partial status, and the receipt
// " 45012 " comes back with its spaces trimmed.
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

    // Paying the remaining 350000 brings the account to its full 500000, so exactly one account
    // now matches the paid filter.
    pay(s, 350000, "45013");
    EXPECT_EQ(get("/api/financial-accounts?filter=paid").body["meta"]["total"], 1);
}

// Without a key, a repeat of the exact same body is answered 201 with the first payment's id. The
// same receipt with another amount, or for another student, is refused as receipt_taken, and only
// one payment row remains.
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
    // Each case breaks one rule of an otherwise valid body: a zero, negative, non-numeric, null or
    // too large amount, an empty receipt, a student who does not own the account, an unknown
    // account (the only 404), an unreadable or out-of-range date, or a receipt holding a direction
    // override, a zero-width space or a tab.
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
    // None of the refused requests changed the student's paid figure.
    EXPECT_DOUBLE_EQ(get("/api/students").body["data"][1]["paid_amount"].get<double>(), 0.0);

    // The edges themselves are accepted; the largest amount is a setting.
    EXPECT_EQ(post("/api/payments", with(paymentBody(s, 100, "B-1 / 2"), "payment_date", "2000-01-01")).status, 201);
    // The setting is given in cents: 50 * 100 = 5000 cents caps a payment at 50, so 51 is refused
    // and 50, the edge itself, is accepted.
    saveMaxAmount(db(), 50 * 100);
    EXPECT_EQ(post("/api/payments", paymentBody(s, 51, "B2")).status, 422);
    EXPECT_EQ(post("/api/payments", paymentBody(s, 50, "B3")).status, 201);
}

// Twenty threads post one receipt with amounts 1000 to 1019, so exactly one request can win. The
// rest get receipt_taken, one payment row remains, and the account's paid amount equals that row's
// amount, whichever thread won.
TEST_F(PaymentsTest, TwentyConcurrentRequestsWithOneReceiptRecordOnePayment)
{
    json s = createStudent({{"base_amount", 5000000.0}});
    // Zero means no answer yet; each thread writes only its own element, and join comes before the
    // counts read them.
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

// Correcting the 40000 payment to 60000 while the 10000 one stands gives 70000 paid and 30000
// remaining on a 100000 base.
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

    // Taking another payment's receipt, a zero amount and an unknown payment id are each refused.
    Reply taken = put(path, {{"amount", 60000.0}, {"receipt_number", "C-2"}});
    EXPECT_EQ(taken.status, 422);
    EXPECT_EQ(taken.body["message"], "The receipt number has already been taken.");
    EXPECT_EQ(put(path, {{"amount", 0}}).status, 422);
    EXPECT_EQ(put("/api/payments/99999", {{"amount", 5.0}}).status, 404);
    // Three audit rows come from the two payments and the one accepted correction, so none of the
    // refused corrections wrote an audit row.
    auto audit = db().prepare("SELECT COUNT(*) FROM audit_log WHERE entity = 'payment'");
    audit.step();
    EXPECT_EQ(audit.int64(0), 3);
}

TEST_F(PaymentsTest, AKeyedPaymentIsAnsweredByItsKeyAndFields)
{
    json s = createStudent({{"base_amount", 500000.0}});
    json other = createStudent();
    const json first = paymentBody(s, 1000.0, "K-1");
    const std::string key = requestKey(1);
    Reply recorded = post("/api/payments", first, keyed(key));
    ASSERT_EQ(recorded.status, 201) << recorded.raw;
    EXPECT_EQ(recorded.body["replayed"], false);
    const json firstData = recorded.body["data"];

    // The same fields written differently: the receipt padded with spaces, and the amount and
    // account id as strings. Under the first key this counts as the same request and is replayed.
    json spelledOtherwise = with(with(first, "receipt_number", "  K-1 "), "amount", "1000");
    spelledOtherwise["financial_account_id"] = std::to_string(s["financial_account"]["id"].get<long long>());
    // newPayments is 0 or 1, and it must match the change in payments, audit rows and stored keys
    // alike.
    struct Case {
        const char* name;
        std::optional<std::string> key; // the header's value; none: not sent
        json body;
        int status;
        std::string code;   // for a refusal
        bool firstPayment;  // answered with the first payment
        int newPayments;
    } cases[] = {
        {"no key: the same request again", std::nullopt, first, 201, "", true, 0},
        {"no key: the receipt with another amount", std::nullopt, with(first, "amount", 2000.0), 422,
         "receipt_taken", false, 0},
        {"the same key and fields", key, first, 200, "", true, 0},
        {"the same key and fields spelt otherwise", key, spelledOtherwise, 200, "", true, 0},
        {"the same key in capitals", upper(key), first, 200, "", true, 0},
        {"the same key, another amount", key, with(first, "amount", 2000.0), 422, "idempotency_mismatch", false, 0},
        {"the same key, another receipt", key, with(first, "receipt_number", "K-2"), 422, "idempotency_mismatch",
         false, 0},
        {"the same key, another date", key, with(first, "payment_date", "2026-12-15"), 422, "idempotency_mismatch",
         false, 0},
        {"the same key, another student", key, paymentBody(other, 1000.0, "K-1"), 422, "idempotency_mismatch",
         false, 0},
        {"a new key, the receipt with the same fields", requestKey(2), first, 422, "receipt_taken", false, 0},
        {"a new key, the receipt with another amount", requestKey(3), with(first, "amount", 2000.0), 422,
         "receipt_taken", false, 0},
        {"a new key, the receipt for another student", requestKey(4), paymentBody(other, 1000.0, "K-1"), 422,
         "receipt_taken", false, 0},
        {"a new key, the receipt on another date", requestKey(5), with(first, "payment_date", "2026-11-16"), 422,
         "receipt_taken", false, 0},
        {"a new key and receipt", requestKey(6), paymentBody(s, 500.0, "K-3"), 201, "", false, 1},
        {"the first key after another payment", key, first, 200, "", true, 0},
        {"an empty key", "", paymentBody(s, 5.0, "K-4"), 400, "idempotency_key_invalid", false, 0},
        {"a key that is no UUID", "not-a-key", paymentBody(s, 5.0, "K-4"), 400, "idempotency_key_invalid", false,
         0},
        {"a key in braces", "{" + requestKey(7) + "}", paymentBody(s, 5.0, "K-4"), 400, "idempotency_key_invalid",
         false, 0},
        {"a key one digit long", requestKey(7) + "0", paymentBody(s, 5.0, "K-4"), 400, "idempotency_key_invalid",
         false, 0},
        {"a key without dashes", "6f1c2a4e8b3d4c5f9a7e000000abc007", paymentBody(s, 5.0, "K-4"), 400,
         "idempotency_key_invalid", false, 0},
        {"a key with a letter past f", "6f1c2a4e-8b3d-4c5f-9a7e-000000abcg07", paymentBody(s, 5.0, "K-4"), 400,
         "idempotency_key_invalid", false, 0},
        {"a long key", std::string(200, 'a'), paymentBody(s, 5.0, "K-4"), 400, "idempotency_key_invalid", false, 0},
        {"an Arabic key", "مفتاح", paymentBody(s, 5.0, "K-4"), 400, "idempotency_key_invalid", false, 0},
    };
    // Cases run in order against one database: the one new payment, under requestKey(6), is made
    // before the last replay of the first key. That replay must still answer the first payment,
    // with the account's current figures.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Figures before = figures(db());
        Reply reply = post("/api/payments", c.body, keyed(c.key));
        Figures after = figures(db());
        ASSERT_EQ(reply.status, c.status) << reply.raw;
        if (c.code.empty()) {
            // A replay answers 200; the payment's own answer 201.
            EXPECT_EQ(reply.body["replayed"], c.status == 200);
            // A new payment must get an id other than the first payment's, and a replay must
            // answer with that id.
            EXPECT_EQ(reply.body["data"]["id"] == firstData["id"], c.firstPayment);
            if (c.firstPayment) {
                EXPECT_EQ(withoutAccount(reply.body["data"]), withoutAccount(firstData));
            }
            // The account's figures as they are now.
            EXPECT_DOUBLE_EQ(reply.body["data"]["financial_account"]["paid_amount"].get<double>(),
                             accountPaid(db(), reply.body["data"]["financial_account"]["id"]) / 100.0);
        } else {
            EXPECT_EQ(reply.body["code"], c.code);
            EXPECT_FALSE(reply.body.contains("data"));
        }
        if (c.code == "receipt_taken") {
            EXPECT_EQ(reply.body["errors"]["receipt_number"][0], kReceiptTaken);
        }
        if (c.code == "idempotency_mismatch") {
            EXPECT_EQ(reply.body["message"], "مفتاح الطلب مستخدم لدفعة أخرى.");
        }
        EXPECT_EQ(after.payments - before.payments, c.newPayments);
        EXPECT_EQ(after.audits - before.audits, c.newPayments);
        EXPECT_EQ(after.keys - before.keys, c.newPayments);
        // Only the one new payment of 500.00 moves the paid total, by 50000 cents; replays and
        // refusals leave it unchanged.
        EXPECT_EQ(after.paid - before.paid, c.newPayments == 1 ? 50000 : 0);
    }
}

// The replay repeats the first answer's data exactly, including the partial status left by 1000
// paid on a 5000 base; only message and replayed differ.
TEST_F(PaymentsTest, AReplayIsTheFirstAnswerAgainMarkedAsReplayed)
{
    json s = createStudent({{"base_amount", 5000.0}});
    const std::string key = requestKey(1);
    Reply first = post("/api/payments", paymentBody(s, 1000.0, "R-1"), keyed(key));
    ASSERT_EQ(first.status, 201) << first.raw;
    Reply again = post("/api/payments", paymentBody(s, 1000.0, "R-1"), keyed(key));
    ASSERT_EQ(again.status, 200) << again.raw;

    EXPECT_EQ(first.body["message"], "تم تسجيل الدفعة بنجاح");
    EXPECT_EQ(again.body["message"], "الدفعة مسجلة مسبقاً");
    EXPECT_EQ(first.body["replayed"], false);
    EXPECT_EQ(again.body["replayed"], true);
    EXPECT_EQ(again.body["data"], first.body["data"]);
    json keys = json::array();
    // Collects the reply's top-level keys in the order the parsed body yields them, so the array
    // comparison requires exactly message, replayed and data, in that order.
    for (const auto& item : again.body.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, json({"message", "replayed", "data"}));
    EXPECT_EQ(again.body["data"]["financial_account"]["status"], "partial");
}

TEST_F(PaymentsTest, AKeyedCorrectionIsMadeOnce)
{
    json s = createStudent({{"base_amount", 100000.0}});
    json p = pay(s, 40000, "C-1");
    json p2 = pay(s, 10000, "C-2");
    const std::string path = "/api/payments/" + std::to_string(p["data"]["id"].get<long long>());
    const std::string path2 = "/api/payments/" + std::to_string(p2["data"]["id"].get<long long>());
    const std::string key = requestKey(1);
    // Cases build on each other. The key first corrects p to 60000, making 70000 paid with p2's
    // 10000. Reusing it with another amount, on another payment or for a POST is a mismatch. A
    // keyless correction then moves p to 65000 (75000 paid), and the first key replays p as it now
    // stands, 65000 and not the 60000 it set.
    struct Case {
        const char* name;
        const char* method;
        std::string path;
        std::optional<std::string> key;
        json body;
        int status;
        std::string code;     // for a refusal
        double amount;        // the answered payment's amount
        double paid;          // the account's paid amount afterwards
        int newAudits;
    } cases[] = {
        {"a correction with a new key", "PUT", path, key, {{"amount", 60000.0}}, 200, "", 60000, 70000, 1},
        {"the same correction again", "PUT", path, key, {{"amount", 60000.0}}, 200, "", 60000, 70000, 0},
        {"the same key, another amount", "PUT", path, key, {{"amount", 50000.0}}, 422, "idempotency_mismatch", 0,
         70000, 0},
        {"the same key for another payment", "PUT", path2, key, {{"amount", 60000.0}}, 422, "idempotency_mismatch",
         0, 70000, 0},
        {"the same key to record a payment", "POST", "/api/payments", key, paymentBody(s, 100.0, "C-3"), 422,
         "idempotency_mismatch", 0, 70000, 0},
        {"a new key, a receipt in use", "PUT", path, requestKey(2), {{"receipt_number", "C-2"}}, 422,
         "receipt_taken", 0, 70000, 0},
        {"no key, as before", "PUT", path, std::nullopt, {{"amount", 65000.0}}, 200, "", 65000, 75000, 1},
        {"the first key again: the payment as it is now", "PUT", path, key, {{"amount", 60000.0}}, 200, "", 65000,
         75000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Figures before = figures(db());
        Reply reply = std::string(c.method) == "PUT" ? put(c.path, c.body, keyed(c.key))
                                                     : post(c.path, c.body, keyed(c.key));
        Figures after = figures(db());
        ASSERT_EQ(reply.status, c.status) << reply.raw;
        if (c.code.empty()) {
            // newAudits also serves as the replay flag: an accepted case that writes no audit row
            // must be a replay.
            EXPECT_EQ(reply.body["replayed"], c.newAudits == 0);
            // Every accepted case answers payment p, never p2.
            EXPECT_EQ(reply.body["data"]["id"], p["data"]["id"]);
            EXPECT_DOUBLE_EQ(reply.body["data"]["amount"].get<double>(), c.amount);
            EXPECT_DOUBLE_EQ(reply.body["data"]["financial_account"]["paid_amount"].get<double>(), c.paid);
        } else {
            EXPECT_EQ(reply.body["code"], c.code);
        }
        EXPECT_EQ(after.payments, before.payments);
        // paid is checked as an absolute total in cents; with a single student, the sum over
        // accounts is this account's, e.g. 70000 * 100 = 7000000.
        EXPECT_EQ(after.paid, static_cast<std::int64_t>(c.paid * 100));
        EXPECT_EQ(after.audits - before.audits, c.newAudits);
    }
}

TEST_F(PaymentsTest, AKeyIsReadBackOnlyWhenItRecordedSomething)
{
    json s = createStudent({{"base_amount", 100000.0}});
    Reply recorded = post("/api/payments", paymentBody(s, 1000.0, "B-1"), keyed(requestKey(1)));
    ASSERT_EQ(recorded.status, 201);
    const std::string path = "/api/payments/" + std::to_string(recorded.body["data"]["id"].get<long long>());
    // A second key, this time on a correction of the same payment; both keys then read back that
    // one payment.
    Reply corrected = put(path, {{"amount", 3000.0}}, keyed(requestKey(2)));
    ASSERT_EQ(corrected.status, 200);
    // A refused request leaves no key behind.
    ASSERT_EQ(post("/api/payments", paymentBody(s, 1000.0, "B-1"), keyed(requestKey(3))).status, 422);
    // A keyless payment after the correction, so the read-back must show current figures: 3000
    // corrected plus 500 gives 3500.
    pay(s, 500, "B-2");

    struct Case {
        std::string key;
        int status;
        std::string code;
    } cases[] = {
        {requestKey(1), 200, ""},
        {upper(requestKey(1)), 200, ""},
        {requestKey(2), 200, ""},
        {requestKey(3), 404, "not_found"},
        {requestKey(4), 404, "not_found"},
        {"not-a-key", 400, "idempotency_key_invalid"},
        {requestKey(1) + "0", 400, "idempotency_key_invalid"},
    };
    // requestKey(3) was used only by a refused request and requestKey(4) was never sent, so both
    // read back as 404; malformed keys get 400.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Reply reply = get("/api/payments/by-key/" + c.key);
        ASSERT_EQ(reply.status, c.status) << reply.raw;
        if (!c.code.empty()) {
            EXPECT_EQ(reply.body["code"], c.code);
            continue;
        }
        // The payment as it is now (corrected), with the account's current
        // figures (the later payment included).
        EXPECT_EQ(withoutAccount(reply.body["data"]), withoutAccount(corrected.body["data"]));
        EXPECT_DOUBLE_EQ(reply.body["data"]["financial_account"]["paid_amount"].get<double>(), 3500.0);
        // A read-back by key carries no replayed field, unlike the answer to a keyed POST.
        EXPECT_FALSE(reply.body.contains("replayed"));
    }
}

TEST_F(PaymentsTest, RequestKeysAreKeptNinetyDays)
{
    json s = createStudent({{"base_amount", 100000.0}});
    struct Case {
        long daysAgo;
        bool kept;
    } cases[] = {{0, true}, {30, true}, {89, true}, {90, true}, {91, false}, {400, false}};
    int n = 0;
    for (const auto& c : cases) {
        // Each of the six payments is recorded with today set back daysAgo days, under its own key
        // and receipt number n, so each key's creation time is that earlier day.
        setToday(daysAfter("2026-12-16", -c.daysAgo));
        ++n;
        ASSERT_EQ(post("/api/payments", paymentBody(s, 10.0, "P-" + std::to_string(n)), keyed(requestKey(n))).status,
                  201);
    }
    setToday("2026-12-16");
    // Pruning on 2026-12-16 removes keys older than 90 days: the 91 and 400 day keys go (count 2)
    // and the 90 day key stays; a second prune finds nothing.
    EXPECT_EQ(pruneRequestKeys(db(), app_->nowText()), 2);
    EXPECT_EQ(pruneRequestKeys(db(), app_->nowText()), 0);
    n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        EXPECT_EQ(get("/api/payments/by-key/" + requestKey(++n)).status, c.kept ? 200 : 404);
    }
    EXPECT_EQ(figures(db()).payments, 6) << "the payments themselves stay";
}

TEST_F(PaymentsTest, TwentyConcurrentRequestsWithOneKeyRecordOnePayment)
{
    json s = createStudent({{"base_amount", 5000000.0}});
    struct Case {
        const char* name;
        bool sameFields;
    } cases[] = {{"the same fields", true}, {"other amounts", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const std::string receipt = "RK-" + std::to_string(n);
        Figures before = figures(db());
        // A Reply with status 0 is one not yet answered, and the retry loop relies on that.
        std::vector<Reply> replies(20);
        std::vector<std::thread> threads;
        for (int i = 0; i < 20; ++i)
            threads.emplace_back([&, i] {
                json body = paymentBody(s, c.sameFields ? 1000.0 : 1000.0 + i, receipt);
                // A request that got no answer at all is sent again, as a client would.
                for (int attempt = 0; attempt < 5 && replies[i].status == 0; ++attempt)
                    replies[i] = post("/api/payments", body, keyed(requestKey(n)));
            });
        for (auto& t : threads)
            t.join();
        auto count = [&](int status, const std::string& code) {
            return std::count_if(replies.begin(), replies.end(), [&](const Reply& r) {
                return r.status == status && (code.empty() || r.body["code"] == code);
            });
        };
        // One request recorded it (its answer, or a replay of it when that
        // answer was lost and sent again); the others are replays or refusals.
        EXPECT_LE(count(201, ""), 1);
        // With identical fields, every request is the recorded one or a replay of it. With amounts
        // 1000 + i, only the winner's fields match what the key stored, so the other nineteen are
        // mismatches.
        if (c.sameFields) {
            EXPECT_EQ(count(201, "") + count(200, ""), 20);
        } else {
            EXPECT_EQ(count(201, "") + count(200, ""), 1);
            EXPECT_EQ(count(422, "idempotency_mismatch"), 19);
        }
        Figures after = figures(db());
        // Whatever mix of answers comes back, each round adds exactly one payment, one key and one
        // audit row.
        EXPECT_EQ(after.payments - before.payments, 1);
        EXPECT_EQ(after.keys - before.keys, 1);
        EXPECT_EQ(after.audits - before.audits, 1);
    }
    // Over both rounds, the account's paid amount must equal the sum of the stored payment
    // amounts.
    auto q = db().prepare("SELECT SUM(amount) FROM payments");
    q.step();
    EXPECT_EQ(accountPaid(db(), s["financial_account"]["id"]), q.int64(0));
}

} // namespace vestra::test
