// Voiding a payment: the row stays listed (marked, with who and why) while
// every figure leaves it out; its receipt number stays taken; it cannot be
// voided twice or corrected; bad requests change nothing; a request key
// makes a retried void a replay.

#include "test_server.h"

namespace vestra::test {

namespace {

class VoidsTest : public ServerTest {
protected:
    // Builds the void route from the payment's numeric id.
    std::string voidPath(const json& payment) const
    {
        return "/api/payments/" + std::to_string(payment["id"].get<long long>()) + "/void";
    }

    // Reads the first column of the first row as an integer, so it suits only single-value queries
    // such as COUNT or SUM.
    std::int64_t countOf(const std::string& sql)
    {
        auto q = db().prepare(sql);
        q.step();
        return q.int64(0);
    }

    // Payments, voided payments, what the accounts have been paid and the
    // audit rows: whatever a void could change.
    std::string figures()
    {
        // Joins the four figures with "/", for example "2/1/100000/5", so two results match only
        // if none of them changed.
        return std::to_string(countOf("SELECT COUNT(*) FROM payments")) + "/" +
               std::to_string(countOf("SELECT COUNT(*) FROM payments WHERE voided_at IS NOT NULL")) + "/" +
               std::to_string(countOf("SELECT COALESCE(SUM(paid_amount), 0) FROM financial_accounts")) + "/" +
               std::to_string(countOf("SELECT COUNT(*) FROM audit_log"));
    }
};

double number(const json& value) { return value.get<double>(); }

} // namespace

TEST_F(VoidsTest, AVoidedPaymentLeavesEveryFigureAndStaysListedWithWhoAndWhy)
{
    // With 1,000,000 owed, paying 400,000 and then 100,000 and voiding the first leaves 100,000
    // paid and 900,000 remaining.
    json student = createStudent({{"base_amount", 1000000.0}});
    const std::string id = student["id"];
    json wrong = pay(student, 400000.0, "V-1")["data"];
    pay(student, 100000.0, "V-2");

    // The surrounding spaces in the reason are dropped from the stored reason.
    Reply voided = post(voidPath(wrong), {{"reason", "  مبلغ مكتوب خطأً  "}});
    ASSERT_EQ(voided.status, 200) << voided.raw;
    EXPECT_EQ(voided.body["replayed"], false);
    const json& data = voided.body["data"];
    // The time comes from the fixture's fixed clock, so it can be compared exactly.
    EXPECT_EQ(data["voided_at"], "2026-12-16T12:00:00.000000Z");
    EXPECT_EQ(data["voided_by"], kUser);
    EXPECT_EQ(data["void_reason"], "مبلغ مكتوب خطأً");
    EXPECT_DOUBLE_EQ(number(data["amount"]), 400000.0) << "the row keeps its amount";
    EXPECT_DOUBLE_EQ(number(data["financial_account"]["paid_amount"]), 100000.0);
    EXPECT_DOUBLE_EQ(number(data["financial_account"]["remaining_amount"]), 900000.0);

    // The student's own answer and the list: the figures without it, the
    // payment still there and marked.
    for (const json& shown : {get("/api/students/" + id).body["data"], get("/api/students").body["data"][0]}) {
        const json& account = shown["financial_account"];
        EXPECT_DOUBLE_EQ(number(shown["paid_amount"]), 100000.0);
        EXPECT_DOUBLE_EQ(number(account["paid_amount"]), 100000.0);
        ASSERT_EQ(account["payments"].size(), 2u);
        // The voided V-1 stays first and is still listed beside V-2.
        EXPECT_EQ(account["payments"][0]["receipt_number"], "V-1");
        EXPECT_EQ(account["payments"][0]["voided_by"], kUser);
        EXPECT_EQ(account["payments"][0]["void_reason"], "مبلغ مكتوب خطأً");
        EXPECT_FALSE(account["payments"][0]["voided_at"].is_null());
        EXPECT_TRUE(account["payments"][1]["voided_at"].is_null());
        EXPECT_TRUE(account["payments"][1]["voided_by"].is_null());
    }
    json installments = get("/api/financial-accounts").body;
    EXPECT_DOUBLE_EQ(number(installments["data"][0]["paid_amount"]), 100000.0);
    EXPECT_DOUBLE_EQ(number(installments["summary"]["total_remaining_amount"]), 900000.0);
    json dashboard = get("/api/dashboard").body["data"]["financial_overview"];
    EXPECT_DOUBLE_EQ(number(dashboard["total_paid_amount"]), 100000.0);
    // 100,000 paid out of 1,000,000 owed gives 0.1.
    EXPECT_DOUBLE_EQ(number(dashboard["collection_percentage"]), 0.1);
    json months = get("/api/reports/dashboard").body["data"]["financial_collection_last_12_months"];
    // Entry 11 is the last of the twelve months; both payments fall on the fixed day, and only the
    // 100,000 that was not voided counts.
    EXPECT_DOUBLE_EQ(number(months[11]["amount"]), 100000.0);

    // The receipt number stays taken, by a new payment or a correction.
    json other = createStudent();
    // Another student's account is used so that the receipt number is the only clash.
    Reply reuse = post("/api/payments", {{"financial_account_id", other["financial_account"]["id"]},
                                         {"student_id", other["id"]}, {"amount", 400000.0},
                                         {"receipt_number", "V-1"}});
    EXPECT_EQ(reuse.status, 422);
    EXPECT_EQ(reuse.body["code"], "receipt_taken");

    // Twice, or corrected: refused with a code, and nothing changes.
    const std::string before = figures();
    Reply twice = post(voidPath(wrong), {{"reason", "مرة ثانية"}});
    EXPECT_EQ(twice.status, 422);
    EXPECT_EQ(twice.body["code"], "already_voided");
    EXPECT_EQ(twice.body["message"], "هذه الدفعة ملغاة مسبقاً.");
    Reply corrected = put("/api/payments/" + std::to_string(wrong["id"].get<long long>()), {{"amount", 5000.0}});
    EXPECT_EQ(corrected.status, 422);
    EXPECT_EQ(corrected.body["code"], "payment_voided");
    EXPECT_EQ(figures(), before);

    // The audit row names the void with its reason and the payment before.
    auto audit = db().prepare("SELECT before_json, after_json FROM audit_log WHERE action = 'void' AND entity = "
                              "'payment' AND entity_id = ?");
    audit.bindAll(std::to_string(wrong["id"].get<long long>()));
    ASSERT_TRUE(audit.step());
    EXPECT_TRUE(json::parse(audit.text(0))["voided_at"].is_null());
    EXPECT_EQ(json::parse(audit.text(1))["void_reason"], "مبلغ مكتوب خطأً");
}

TEST_F(VoidsTest, BadVoidRequestsAreRefusedAndChangeNothing)
{
    json student = createStudent();
    json payment = pay(student, 1000.0, "B-1")["data"];
    const std::string path = voidPath(payment);
    std::string longest;
    // 500 copies of one Arabic letter; the too-long case adds one more, so 500 is the longest
    // reason accepted.
    for (std::size_t i = 0; i < 500; ++i)
        longest += "ع";
    struct Case {
        const char* name;
        std::string path;
        json body;
        int status;
    };
    const std::vector<Case> cases = {
        {"no reason", path, json::object(), 422},
        {"empty reason", path, {{"reason", ""}}, 422},
        {"blank reason", path, {{"reason", " \t "}}, 422},
        {"null reason", path, {{"reason", nullptr}}, 422},
        {"reason not text", path, {{"reason", json::array({"x"})}}, 422},
        {"reason too long", path, {{"reason", longest + "ع"}}, 422},
        {"control character", path, {{"reason", "خطأ\u0007"}}, 422},
        {"direction override", path, {{"reason", "خطأ\u202e"}}, 422},
        {"unknown payment", "/api/payments/99999/void", {{"reason", "خطأ"}}, 404},
        {"not an id", "/api/payments/abc/void", {{"reason", "خطأ"}}, 404},
    };
    const std::string before = figures();
    for (const auto& c : cases) {
        Reply reply = post(c.path, c.body);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.raw;
        if (c.status == 422) {
            EXPECT_EQ(reply.body["code"], "validation") << c.name;
            EXPECT_TRUE(reply.body["errors"].contains("reason")) << c.name;
        }
    }
    EXPECT_EQ(figures(), before);
    // A POST with no body at all may be refused as unreadable or as invalid; either way the
    // figures must not change.
    Reply noBody = send("POST", path, nullptr);
    EXPECT_TRUE(noBody.status == 400 || noBody.status == 422) << noBody.raw;
    EXPECT_EQ(figures(), before);

    // The longest reason is taken whole.
    Reply longestReason = post(path, {{"reason", longest}});
    ASSERT_EQ(longestReason.status, 200) << longestReason.raw;
    EXPECT_EQ(longestReason.body["data"]["void_reason"], longest);
}

TEST_F(VoidsTest, AKeyedVoidIsMadeOnceAndItsKeyServesNoOtherRequest)
{
    json student = createStudent();
    json payment = pay(student, 1000.0, "K-1")["data"];
    const std::string path = voidPath(payment);
    const httplib::Headers key = {{"Idempotency-Key", "6f1c2a4e-8b3d-4c5f-9a7e-00000000abcd"}};

    Reply first = post(path, {{"reason", "إيصال مكرر"}}, key);
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_EQ(first.body["replayed"], false);
    const std::string after = figures();

    // The same void again (a lost answer): the same payment, marked replayed.
    Reply again = post(path, {{"reason", " إيصال مكرر "}}, key);
    EXPECT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["replayed"], true);
    EXPECT_EQ(again.body["data"]["voided_at"], first.body["data"]["voided_at"]);
    EXPECT_EQ(figures(), after) << "a replay writes nothing";
    // The payment can be looked up by the key it was voided with, and it shows the trimmed reason.
    EXPECT_EQ(get("/api/payments/by-key/6f1c2a4e-8b3d-4c5f-9a7e-00000000abcd").body["data"]["void_reason"],
              "إيصال مكرر");

    // The key with another reason, or for another request: refused.
    Reply otherReason = post(path, {{"reason", "سبب آخر"}}, key);
    EXPECT_EQ(otherReason.status, 422);
    EXPECT_EQ(otherReason.body["code"], "idempotency_mismatch");
    // Reusing the key for a correction of the same payment is also a mismatch.
    Reply asCorrection = put("/api/payments/" + std::to_string(payment["id"].get<long long>()),
                             {{"amount", 10.0}}, key);
    EXPECT_EQ(asCorrection.status, 422);
    EXPECT_EQ(asCorrection.body["code"], "idempotency_mismatch");
    // Without the key, a second void is a plain error.
    EXPECT_EQ(post(path, {{"reason", "إيصال مكرر"}}).body["code"], "already_voided");
    EXPECT_EQ(post(path, {{"reason", "x"}}, {{"Idempotency-Key", "not-a-key"}}).status, 400);
    EXPECT_EQ(figures(), after);
}

} // namespace vestra::test
