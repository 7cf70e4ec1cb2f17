// The audit trail: every kind of write as a row with a stable action, who
// and when, and for money the amounts before and after with the receipt
// number; the filters (entity, user, days, a student's name or a receipt
// number) and bad input.

#include "test_server.h"

#include "domain/user_repository.h"

namespace vestra::test {

namespace {

class AuditTest : public ServerTest {
protected:
    // On the 14th the clerk signs in, the admin registers a student and the
    // clerk pays 250,000
    // (receipt 4501); on the 15th the admin corrects it to 200,000, then its
    // receipt to 4502, edits the student and changes a setting; on the
    // 16th the admin voids the payment and adds a section.
    void seedHistory()
    {
        setToday("2026-12-14");
        clerk_ = signInNew("rana", Role::Clerk);
        clerkId_ = UserRepository(db()).find("rana")->id;
        student_ = createStudent({{"first_name", "أحمد"}, {"base_amount", 1000000.0}});
        createStudent({{"first_name", "يوسف"}, {"last_name", "الخطيب"}});
        json body = {{"financial_account_id", student_["financial_account"]["id"]},
                     {"student_id", student_["id"]},
                     {"amount", 250000.0},
                     {"receipt_number", "4501"}};
        Reply paid = sendWith(clerk_, "POST", "/api/payments", &body);
        ASSERT_EQ(paid.status, 201) << paid.raw;
        const std::string payment = "/api/payments/" + std::to_string(paid.body["data"]["id"].get<long long>());
        setToday("2026-12-15");
        ASSERT_EQ(put(payment, {{"amount", 200000.0}}).status, 200);
        ASSERT_EQ(put(payment, {{"receipt_number", "4502"}}).status, 200);
        json edit = studentBody({{"first_name", "أحمد"}, {"base_amount", 1100000.0}});
        edit["id"] = student_["id"];
        ASSERT_EQ(put("/api/students/" + student_["id"].get<std::string>(), edit).status, 200);
        ASSERT_EQ(post("/api/settings/late-payers", {{"late_days_threshold", 60}}).status, 200);
        setToday("2026-12-16");
        ASSERT_EQ(post(payment + "/void", {{"reason", "إيصال مكرر"}}).status, 200);
        ASSERT_EQ(post("/api/sections", {{"name", "شعبة أ"}, {"grade_id", 5}}).status, 201);
    }

    std::vector<std::string> actions(const std::string& query)
    {
        Reply reply = get("/api/audit" + query);
        EXPECT_EQ(reply.status, 200) << query << reply.raw;
        std::vector<std::string> out;
        for (const auto& row : reply.body["data"])
            out.push_back(row["action"]);
        return out;
    }

    std::string clerk_;
    std::int64_t clerkId_ = 0;
    json student_;
};

// The row of a reply with that action (the newest one).
json rowOf(const json& rows, const std::string& action)
{
    for (const auto& row : rows)
        if (row["action"] == action)
            return row;
    return nullptr;
}

} // namespace

TEST_F(AuditTest, EveryKindOfWriteIsARowWithItsActionAndMoneyFigures)
{
    seedHistory();
    json rows = get("/api/audit?per_page=100").body["data"];
    struct Case {
        const char* action;
        const char* user;
        json amountBefore, amountAfter, receipt, receiptBefore, reason;
    };
    const std::vector<Case> cases = {
        {"payment", "rana", nullptr, 250000.0, "4501", nullptr, nullptr},
        {"registration", kUser, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"student_edit", kUser, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"settings", kUser, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"payment_void", kUser, 200000.0, 0.0, "4502", nullptr, "إيصال مكرر"},
        {"list_add", kUser, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"sign_in", kUser, nullptr, nullptr, nullptr, nullptr, nullptr}, // the fixture's, the newest
    };
    for (const auto& c : cases) {
        json row = rowOf(rows, c.action);
        ASSERT_FALSE(row.is_null()) << c.action;
        EXPECT_EQ(row["user"]["name"], std::string(c.user)) << c.action;
        EXPECT_EQ(row["amount_before"], c.amountBefore) << c.action;
        EXPECT_EQ(row["amount_after"], c.amountAfter) << c.action;
        EXPECT_EQ(row["receipt_number"], c.receipt) << c.action;
        EXPECT_EQ(row["receipt_number_before"], c.receiptBefore) << c.action;
        EXPECT_EQ(row["reason"], c.reason) << c.action;
    }
    // The two corrections, newest first: the receipt changed, then the amount.
    std::vector<json> corrections;
    for (const auto& row : rows)
        if (row["action"] == "payment_correction")
            corrections.push_back(row);
    ASSERT_EQ(corrections.size(), 2u);
    EXPECT_EQ(corrections[0]["receipt_number"], "4502");
    EXPECT_EQ(corrections[0]["receipt_number_before"], "4501");
    EXPECT_EQ(corrections[1]["amount_before"], 250000.0);
    EXPECT_EQ(corrections[1]["amount_after"], 200000.0);
    EXPECT_EQ(corrections[1]["receipt_number"], "4501");
    EXPECT_EQ(corrections[1]["student"]["id"], student_["id"]);
    EXPECT_EQ(corrections[1]["student"]["name"], "أحمد خالد الحلبي");
    EXPECT_EQ(corrections[1]["entity"], "payment");
    EXPECT_EQ(corrections[1]["at"], "2026-12-15T12:00:00.000000Z");
    EXPECT_EQ(corrections[1]["user"]["id"], 1);
    EXPECT_TRUE(corrections[1]["before"].is_object());
    EXPECT_EQ(rows[0]["action"], "list_add") << "newest first";
}

TEST_F(AuditTest, FiltersBySearchEntityUserAndDays)
{
    seedHistory();
    const std::string clerk = std::to_string(clerkId_);
    struct Case {
        std::string query;
        std::vector<std::string> actions;
    };
    const std::vector<Case> cases = {
        {"?entity=payment",
         {"payment_void", "payment_correction", "payment_correction", "payment"}},
        {"?user_id=" + clerk, {"payment", "sign_in"}},
        {"?q=4501", {"payment_correction", "payment"}},
        {"?q=%204502%20", {"payment_void", "payment_correction"}},
        // A name, spelt as a clerk types it: every row about that student.
        {"?q=" + httplib::detail::encode_query_param("احمد الحلبي"),
         {"payment_void", "student_edit", "payment_correction", "payment_correction", "payment", "registration"}},
        {"?q=" + httplib::detail::encode_query_param("يوسف"), {"registration"}},
        {"?q=" + httplib::detail::encode_query_param("نادر"), {}},
        // The admin's sign-in is of the 16th too (the fixture's, at noon).
        {"?from=2026-12-16", {"list_add", "payment_void", "sign_in"}},
        {"?from=2026-12-15&to=2026-12-15&entity=payment", {"payment_correction", "payment_correction"}},
        {"?entity=settings&to=2026-12-14", {}},
        {"?entity=payment&per_page=3&page=2", {"payment"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(actions(c.query), c.actions) << c.query;
    EXPECT_EQ(get("/api/audit?entity=payment&per_page=3").body["meta"]["total"], 4);
    EXPECT_EQ(sendWith(clerk_, "GET", "/api/audit").status, 403);
}

TEST_F(AuditTest, BadInputIsA422NamingTheParameter)
{
    struct Case {
        std::string query;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"?entity=everything", "entity"},
        {"?user_id=abc", "user_id"},
        {"?user_id=0", "user_id"},
        {"?user_id=99999", "user_id"},
        {"?from=2026-02-31", "from"},
        {"?to=20261216", "to"},
        {"?from=1900-01-01", "from"},
        {"?from=2026-12-16&to=2026-12-01", "to"},
        {"?per_page=501", "per_page"},
        {"?page=-1", "page"},
        {"?q=" + std::string(101, '7'), "q"},
        {"?q=%E2%80%AE4501", "q"},
    };
    for (const auto& c : cases) {
        Reply reply = get("/api/audit" + c.query);
        EXPECT_EQ(reply.status, 422) << c.query << reply.raw;
        EXPECT_EQ(reply.body["code"], "validation") << c.query;
        EXPECT_TRUE(reply.body["errors"].contains(c.field)) << c.query << ' ' << reply.raw;
    }
    EXPECT_EQ(get("/api/audit?q=" + std::string(100, '7')).status, 200);
}

} // namespace vestra::test
