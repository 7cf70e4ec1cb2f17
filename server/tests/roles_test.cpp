// What each role may do, with requests that would succeed: a clerk
// registers, edits and records payments; a clerk's attempt to change the
// settings, the lists or a recorded payment (a correction, a void) is refused and changes nothing,
// while the same request from an admin goes through.

#include "test_server.h"

namespace vestra::test {

namespace {

class RolesTest : public ServerTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first; a clerk account is then signed in alongside the admin's
        // token_.
        ServerTest::SetUp();
        clerk_ = signInNew("clerk", Role::Clerk);
    }

    // Everything a refused write could have touched, as one text.
    std::string state()
    {
        // Each query gives one text: settings sorted by key, list entries, payments with amount,
        // receipt and void mark, students with deletion mark, the paid total and the number of
        // audit entries. A refused request must not even write an audit entry.
        const char* parts[] = {
            "SELECT group_concat(key || '=' || value) FROM (SELECT * FROM settings ORDER BY key)",
            "SELECT group_concat(id || name) FROM sections",
            "SELECT group_concat(id || name) FROM transportation_sectors",
            "SELECT group_concat(id || ':' || amount || ':' || receipt_number || ':' || COALESCE(voided_at, '')) "
            "FROM payments",
            "SELECT group_concat(id || COALESCE(deleted_at, '')) FROM students",
            "SELECT SUM(paid_amount) FROM financial_accounts",
            "SELECT COUNT(*) FROM audit_log",
        };
        std::string out;
        for (const char* sql : parts) {
            auto q = db().prepare(sql);
            q.step();
            // An aggregate over an empty table gives NULL, shown as "-" so the text stays
            // comparable.
            out += q.optText(0).value_or("-") + "|";
        }
        return out;
    }

    std::string clerk_;
};

} // namespace

TEST_F(RolesTest, AClerkRegistersEditsAndRecordsPaymentsUnderTheirOwnName)
{
    json body = studentBody();
    // sendWith sends the request with the clerk's token instead of the admin's.
    Reply created = sendWith(clerk_, "POST", "/api/students", &body);
    ASSERT_EQ(created.status, 201) << created.raw;
    const json student = created.body["data"];

    json edit = studentBody({{"first_name", "باسل"}});
    edit["id"] = student["id"];
    Reply edited = sendWith(clerk_, "PUT", "/api/students/" + student["id"].get<std::string>(), &edit);
    EXPECT_EQ(edited.status, 200) << edited.raw;

    json payment = {{"financial_account_id", student["financial_account"]["id"]}, {"student_id", student["id"]},
                    {"amount", 1000.0}, {"receipt_number", "C-1"}};
    Reply paid = sendWith(clerk_, "POST", "/api/payments", &payment);
    ASSERT_EQ(paid.status, 201) << paid.raw;
    // The payment row's user_id leads back to the clerk's username, so the payment is credited to
    // whoever sent the request.
    auto q = db().prepare("SELECT u.username FROM payments p JOIN users u ON u.id = p.user_id WHERE p.id = ?");
    q.bindAll(paid.body["data"]["id"].get<std::int64_t>());
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), "clerk");
}

TEST_F(RolesTest, AClerkChangesNoSettingListOrPaymentAndAnAdminDoes)
{
    json student = createStudent({{"base_amount", 1000000.0}});
    json payment = pay(student, 100000.0, "R-1")["data"];
    const std::string paymentPath = "/api/payments/" + std::to_string(payment["id"].get<long long>());
    Reply section = post("/api/sections", {{"name", "شعبة أ"}, {"grade_id", 5}});
    Reply sector = post("/api/transportation-sectors", {{"name", "المزة"}});
    ASSERT_EQ(section.status, 201);
    ASSERT_EQ(sector.status, 201);

    struct Case {
        const char* method;
        std::string path;
        json body;
        int adminStatus;
    };
    // The cases run in list order and each admin request changes the state the next case starts
    // from. The first case sends only one of the two late-payer settings and the admin still gets
    // 200.
    const std::vector<Case> cases = {
        {"POST", "/api/settings/late-payers", {{"late_days_threshold", 30}}, 200},
        {"POST", "/api/sections", {{"name", "شعبة ب"}, {"grade_id", 5}}, 201},
        {"DELETE", "/api/sections/" + std::to_string(section.body["data"]["id"].get<long long>()), nullptr, 200},
        {"POST", "/api/transportation-sectors", {{"name", "جرمانا"}}, 201},
        {"DELETE", "/api/transportation-sectors/" + std::to_string(sector.body["data"]["id"].get<long long>()),
         nullptr, 200},
        {"PUT", paymentPath, {{"amount", 50000.0}}, 200},
        {"PUT", paymentPath, {{"receipt_number", "R-9"}}, 200},
        {"POST", paymentPath + "/void", {{"reason", "إيصال مكرر"}}, 200},
        {"DELETE", "/api/students/" + student["id"].get<std::string>(), nullptr, 200},
    };
    for (const auto& c : cases) {
        // A null body means the request is sent with no body at all, as for the DELETEs.
        const json* body = c.body.is_null() ? nullptr : &c.body;
        const std::string before = state();
        Reply refused = sendWith(clerk_, c.method, c.path, body);
        EXPECT_EQ(refused.status, 403) << c.method << ' ' << c.path << refused.raw;
        EXPECT_EQ(refused.body["code"], "forbidden") << c.path;
        EXPECT_EQ(state(), before) << "a clerk's " << c.method << ' ' << c.path << " changed something";

        // Once the clerk has been refused, the admin's identical request must succeed with the
        // listed status and change at least one part of state().
        Reply done = sendWith(token_, c.method, c.path, body);
        EXPECT_EQ(done.status, c.adminStatus) << c.method << ' ' << c.path << done.raw;
        EXPECT_NE(state(), before) << "an admin's " << c.method << ' ' << c.path << " changed nothing";
    }
}

} // namespace vestra::test
