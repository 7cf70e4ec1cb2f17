/*
 * Tests sign-in and access control. Every protected route must refuse a missing or forged token,
 * and login must return a token of which only the SHA-256 is stored. Wrong credentials must give
 * 401 and throttled names 429, and clerks must get 403 on admin routes without any audit row being
 * written. Role changes must count on the next request. The LoginThrottle tests call the throttle
 * directly with a fixed start instant. They cover refusal per name and address, slowing per
 * address and per name, queued delays, and bounded bookkeeping.
 */
#include "test_server.h"

#include "domain/users.h"
#include "security/tokens.h"

namespace vestra::test {

namespace {

// adminOnly decides whether a clerk must get 403 on this route.
struct Route {
    const char* method;
    const char* path;
    bool adminOnly; // a clerk gets 403
};

// The placeholder ids have the shape of real ones. The tests that use this list check only 401 and
// 403, so the records need not exist.
const Route kProtected[] = {
    {"POST", "/api/logout", false},
    {"GET", "/api/me", false},
    {"GET", "/api/dashboard", false},
    {"GET", "/api/students", false},
    {"POST", "/api/students", false},
    {"POST", "/api/students/00000000-0000-4000-8000-000000000001", false},
    {"PUT", "/api/students/00000000-0000-4000-8000-000000000001", false},
    {"DELETE", "/api/students/00000000-0000-4000-8000-000000000001", true},
    {"GET", "/api/students/00000000-0000-4000-8000-000000000001", false},
    {"GET", "/api/students/photo/00000000-0000-4000-8000-000000000001", false},
    {"GET", "/api/reports/late-payers", false},
    {"GET", "/api/reports/dashboard", false},
    {"GET", "/api/reports/collections", false},
    {"GET", "/api/audit", true},
    {"GET", "/api/financial-accounts", false},
    {"POST", "/api/payments", false},
    {"PUT", "/api/payments/1", true},
    {"POST", "/api/payments/1/void", true},
    {"GET", "/api/payments/by-key/00000000-0000-4000-8000-000000000001", false},
    {"GET", "/api/settings/late-payers", false},
    {"POST", "/api/settings/late-payers", true},
    {"GET", "/api/educational-stages", false},
    {"GET", "/api/grades", false},
    {"GET", "/api/sections", false},
    {"POST", "/api/sections", true},
    {"DELETE", "/api/sections/1", true},
    {"GET", "/api/transportation-sectors", false},
    {"POST", "/api/transportation-sectors", true},
    {"DELETE", "/api/transportation-sectors/1", true},
    {"GET", "/api/system-constants", false},
};

} // namespace

using AuthTest = ServerTest;

TEST_F(AuthTest, EveryPathButLoginNeedsAValidToken)
{
    // An empty JSON object is sent as the body even on GET and DELETE, so that a body is never
    // what a route rejects first.
    json empty = json::object();
    for (const auto& route : kProtected) {
        // A request carrying no token must be refused with both the English message and the code
        // "unauthenticated".
        Reply none = send(route.method, route.path, &empty, false);
        EXPECT_EQ(none.status, 401) << route.method << ' ' << route.path;
        EXPECT_EQ(none.body["message"], "Unauthenticated.") << route.path;
        EXPECT_EQ(none.body["code"], "unauthenticated") << route.path;

        std::string saved = token_;
        // 64 hex characters have the shape of a real token but match no stored hash. token_ is
        // restored so the fixture's later requests still authenticate.
        token_ = std::string(64, 'a');
        Reply forged = send(route.method, route.path, &empty);
        token_ = saved;
        EXPECT_EQ(forged.status, 401) << route.method << ' ' << route.path;
    }
}

TEST_F(AuthTest, LoginAnswersTokenDeviceAndUserAndStoresOnlyTheHash)
{
    Reply reply = login(kUser, kPassword, "3f1c-device");
    ASSERT_EQ(reply.status, 200);
    const json& data = reply.body["data"];
    std::string token = data["token"];
    // 32 random bytes shown as hex give 64 characters.
    EXPECT_EQ(token.size(), 64u);
    EXPECT_TRUE(data["device"]["id"].is_number_integer());
    EXPECT_EQ(data["user"]["username"], kUser);

    // Exactly one row matches the token's SHA-256, and the second query shows no row holds the
    // token itself.
    auto stored = db().prepare("SELECT COUNT(*) FROM tokens WHERE token_hash = ?");
    stored.bindAll(sha256Hex(token));
    stored.step();
    EXPECT_EQ(stored.int64(0), 1);
    auto clear = db().prepare("SELECT COUNT(*) FROM tokens WHERE token_hash = ?");
    clear.bindAll(token);
    clear.step();
    EXPECT_EQ(clear.int64(0), 0);

    // A client sends back the device id it was given and keeps that device.
    Reply again = login(kUser, kPassword, std::to_string(data["device"]["id"].get<long long>()));
    EXPECT_EQ(again.body["data"]["device"]["id"], data["device"]["id"]);
}

TEST_F(AuthTest, WrongCredentialsGive401WithArabicMessage)
{
    // An unknown name and a wrong password get the same message, so the reply does not reveal
    // which names exist.
    for (auto [user, password] : {std::pair{kUser, "wrong password"}, std::pair{"nobody", kPassword}}) {
        Reply reply = login(user, password);
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.body["message"], "اسم المستخدم أو كلمة المرور غير صحيحة");
    }
    json missing = {{"username", kUser}};
    // A missing password is a validation error (422), not a failed sign-in.
    EXPECT_EQ(send("POST", "/api/login", &missing, false).status, 422);
}

TEST_F(AuthTest, FiveFailuresWithinAMinuteThrottleTheName)
{
    // Five failures for this name from this address. The sixth attempt is refused even with the
    // right password.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login(kUser, "wrong password").status, 401);
    Reply blocked = login(kUser, kPassword);
    EXPECT_EQ(blocked.status, 429);
    auto retry = blocked.headers.find("Retry-After");
    ASSERT_NE(retry, blocked.headers.end());
    EXPECT_GT(std::stoi(retry->second), 0);
    // The throttle keys on the name, so another name from the same address still gets an ordinary
    // 401.
    EXPECT_EQ(login("someone-else", "x").status, 401) << "other names are not blocked";

    // After more than a minute the failures are forgotten.
    nowSeconds_ += 61;
    EXPECT_EQ(login(kUser, kPassword).status, 200);
}

TEST_F(AuthTest, AnOfficeBehindAGuessedAddressStillSignsIn)
{
    // A hundred failures from this address, each for another name (as a
    // guesser rotating names would leave them): the address is slowed.
    auto now = app_->clock();
    // Recorded straight into the throttle: one failure for each of 100 names, all from the test
    // client's address.
    for (int i = 0; i < 100; ++i)
        app_->throttle.recordFailure("guess-" + std::to_string(i), "127.0.0.1", now);

    // The office's user with the right password signs in, a moment later,
    // not refused.
    Reply office = login(kUser, kPassword);
    // The per-address limit slows sign-ins but does not refuse them, and the right password is
    // accepted.
    EXPECT_EQ(office.status, 200) << office.raw;
    // Guesses are slowed too: answered one step apart (as wrong
    // credentials), and refused with Retry-After once the wait would pass
    // the longest delay.
    std::vector<int> statuses;
    Reply last;
    // Following the one-second steps of ASlowedAddressTakesItsAttemptsOneStepApart: the office
    // sign-in took the first step, the two guesses take the 2 s and 3 s steps, and the third would
    // pass the 3 s longest delay.
    for (int i = 0; i < 3; ++i) {
        last = login("guess-new", "x");
        statuses.push_back(last.status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{401, 401, 429}));
    EXPECT_EQ(last.body["code"], "throttled");
    EXPECT_NE(last.headers.find("Retry-After"), last.headers.end());

    nowSeconds_ += 61;
    EXPECT_EQ(login(kUser, kPassword).status, 200);
}

TEST(LoginThrottleTest, DecisionsByAddressAndName)
{
    using Kind = LoginThrottle::Decision::Kind;
    using std::chrono::milliseconds;
    LoginThrottle::Limits limits; // 5 per name and address, 100 per address, 100 per name, 1 s steps, 3 s longest
    // A fixed instant makes every case independent of the real clock.
    const auto start = std::chrono::system_clock::time_point(std::chrono::hours(1000));

    struct Failures {
        std::string name;
        std::string address;
        int count;
    };
    struct Case {
        const char* what;
        std::vector<Failures> before;
        std::string name;
        std::string address;
        Kind kind;
        milliseconds delay;
    };
    // One failure for each of count new names from one address. This reaches the per-address limit
    // while no single name reaches 5.
    auto rotating = [](const std::string& address, int count) {
        std::vector<Failures> out;
        for (int i = 0; i < count; ++i)
            out.push_back({"guess-" + std::to_string(i), address, 1});
        return out;
    };
    auto plus = [](std::vector<Failures> a, const std::vector<Failures>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The same name failing once from each of 100 addresses, to reach the per-name limit.
    std::vector<Failures> manyAddresses;
    for (int i = 0; i < 100; ++i)
        manyAddresses.push_back({"office", "10.1.0." + std::to_string(i), 1});

    const std::vector<Case> cases = {
        {"nothing failed", {}, "office", "10.0.0.1", Kind::Allow, milliseconds(0)},
        {"four failures of the name here", {{"office", "10.0.0.1", 4}}, "office", "10.0.0.1", Kind::Allow,
         milliseconds(0)},
        {"five failures of the name here", {{"office", "10.0.0.1", 5}}, "office", "10.0.0.1", Kind::Refuse,
         milliseconds(0)},
        {"the name's case does not matter", {{"Office", "10.0.0.1", 5}}, "OFFICE", "10.0.0.1", Kind::Refuse,
         milliseconds(0)},
        {"the same name from another address", {{"office", "10.0.0.1", 5}}, "office", "10.0.0.2", Kind::Allow,
         milliseconds(0)},
        {"another name from the same address", {{"office", "10.0.0.1", 5}}, "clerk", "10.0.0.1", Kind::Allow,
         milliseconds(0)},
        {"99 names guessed from the address", rotating("10.0.0.1", 99), "office", "10.0.0.1", Kind::Allow,
         milliseconds(0)},
        {"100 names guessed from the address: slowed, not refused", rotating("10.0.0.1", 100), "office",
         "10.0.0.1", Kind::Delay, milliseconds(1000)},
        {"a busy address slows no other address", rotating("10.0.0.1", 100), "office", "10.0.0.2", Kind::Allow,
         milliseconds(0)},
        {"a busy address and the name refused there", plus(rotating("10.0.0.1", 100), {{"office", "10.0.0.1", 5}}),
         "office", "10.0.0.1", Kind::Refuse, milliseconds(0)},
        {"the name guessed from 100 addresses: slowed everywhere", manyAddresses, "office", "10.2.0.1",
         Kind::Delay, milliseconds(1000)},
        {"an unknown address counts by name only", {{"office", "", 5}}, "office", "", Kind::Refuse,
         milliseconds(0)},
    };
    for (const auto& c : cases) {
        // A fresh throttle for each case, so no failures carry over between cases.
        LoginThrottle throttle(limits);
        for (const auto& f : c.before)
            for (int i = 0; i < f.count; ++i)
                throttle.recordFailure(f.name, f.address, start);
        // Checked one second after the failures, well inside the window.
        auto decision = throttle.check(c.name, c.address, start + std::chrono::seconds(1));
        EXPECT_EQ(decision.kind, c.kind) << c.what;
        EXPECT_EQ(decision.delay, c.delay) << c.what;
        if (c.kind == Kind::Refuse) {
            EXPECT_GT(decision.retryAfter, 0) << c.what;
        }
        // Everything is forgotten once the window has passed.
        EXPECT_EQ(throttle.check(c.name, c.address, start + std::chrono::seconds(62)).kind, Kind::Allow) << c.what;
    }
}

TEST(LoginThrottleTest, ASlowedAddressTakesItsAttemptsOneStepApart)
{
    using Kind = LoginThrottle::Decision::Kind;
    using std::chrono::milliseconds;
    LoginThrottle throttle;
    const auto start = std::chrono::system_clock::time_point(std::chrono::hours(1000));
    for (int i = 0; i < 100; ++i)
        throttle.recordFailure("guess-" + std::to_string(i), "10.0.0.1", start);

    // Attempts at the same moment: each answered one step after the one
    // before, until the wait would pass the longest delay.
    struct Step {
        milliseconds at;
        Kind kind;
        milliseconds delay;
    };
    // Attempts at one instant each take the next one-second slot: 1000, 2000 and 3000 ms. A fourth
    // would need 4000 ms, past the 3 s longest delay, so it is refused and takes no slot. At 2500
    // ms the next slot is at 4000, a delay of 1500. By 10,000 ms the queue has drained, so the
    // delay is one step again.
    const std::vector<Step> steps = {
        {milliseconds(0), Kind::Delay, milliseconds(1000)},
        {milliseconds(0), Kind::Delay, milliseconds(2000)},
        {milliseconds(0), Kind::Delay, milliseconds(3000)},
        {milliseconds(0), Kind::Refuse, milliseconds(0)},
        // Later, the queue has moved on.
        {milliseconds(2500), Kind::Delay, milliseconds(1500)},
        {milliseconds(10000), Kind::Delay, milliseconds(1000)},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        auto decision = throttle.check("office", "10.0.0.1", start + steps[i].at);
        EXPECT_EQ(decision.kind, steps[i].kind) << "attempt " << i;
        EXPECT_EQ(decision.delay, steps[i].delay) << "attempt " << i;
    }
    // A right password clears only that name's failures from that address.
    throttle.recordFailure("office", "10.0.0.1", start);
    throttle.recordSuccess("office", "10.0.0.1");
    EXPECT_EQ(throttle.check("office", "10.0.0.9", start + milliseconds(30000)).kind, Kind::Allow);
    EXPECT_EQ(throttle.check("office", "10.0.0.1", start + milliseconds(30000)).kind, Kind::Delay);
}

TEST(LoginThrottleTest, FailureBookkeepingStaysBounded)
{
    using Kind = LoginThrottle::Decision::Kind;
    LoginThrottle::Limits limits;
    // A small key limit so that the 50,000 failures below must force entries out.
    limits.maxKeys = 1000;
    LoginThrottle throttle(limits);
    auto now = std::chrono::system_clock::time_point(std::chrono::hours(1000));
    // Each failure uses a new name from one of 200 addresses (i / 250 is 0 to 199, 250 names
    // each). Between them, the name "office" fails again from 10.9.9.9.
    for (int i = 0; i < 50'000; ++i) {
        throttle.recordFailure("name-" + std::to_string(i), "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250),
                               now + std::chrono::milliseconds(i));
        throttle.recordFailure("office", "10.9.9.9", now + std::chrono::milliseconds(i));
    }
    // Without a bound there would be over 50,000 name keys alone.
    EXPECT_LE(throttle.keyCount(), 3 * limits.maxKeys);
    // The latest guessers and the repeated name are still held back.
    auto later = now + std::chrono::milliseconds(50'000);
    EXPECT_EQ(throttle.check("office", "10.9.9.9", later).kind, Kind::Refuse);
    EXPECT_EQ(throttle.check("anyone", "10.9.9.9", later).kind, Kind::Delay);
    EXPECT_EQ(throttle.check("someone", "10.1.1.1", later).kind, Kind::Allow);
}

// Every route for each role, with an empty body: an admin reaches them all;
// a clerk reaches the routes a clerk may use and gets 403 with the code
// "forbidden" from the others, which neither read nor write anything.
TEST_F(AuthTest, EachRouteIsOpenToTheRolesThatMayUseIt)
{
    const std::string clerk = signInNew("clerk", Role::Clerk);
    json empty = json::object();
    // Counts audit rows before and after each request, to show a refused request wrote nothing.
    auto auditRows = [this] {
        auto q = db().prepare("SELECT COUNT(*) FROM audit_log");
        q.step();
        return q.int64(0);
    };
    struct Account {
        const char* role;
        std::string token;
        bool admin;
    };
    // Admin first, then clerk. Each signs out only after all its routes are tried.
    for (const Account& account : {Account{"admin", token_, true}, Account{"clerk", clerk, false}}) {
        for (const auto& route : kProtected) {
            // Signing out is tried last, as it ends the session.
            if (std::string_view(route.path) == "/api/logout")
                continue;
            const std::int64_t before = auditRows();
            Reply reply = sendWith(account.token, route.method, route.path, &empty);
            // An admin may use every route; a clerk only those not marked adminOnly.
            const bool allowed = account.admin || !route.adminOnly;
            // Whatever the role, a valid token must never give 401.
            EXPECT_NE(reply.status, 401) << account.role << ' ' << route.method << ' ' << route.path;
            if (allowed) {
                EXPECT_NE(reply.status, 403) << account.role << ' ' << route.method << ' ' << route.path;
                continue;
            }
            EXPECT_EQ(reply.status, 403) << account.role << ' ' << route.method << ' ' << route.path;
            EXPECT_EQ(reply.body["code"], "forbidden") << route.path;
            EXPECT_EQ(reply.body["message"], "لا تملك صلاحية هذه العملية.") << route.path;
            EXPECT_EQ(auditRows(), before) << "a refused request wrote " << route.method << ' ' << route.path;
        }
        EXPECT_EQ(sendWith(account.token, "POST", "/api/logout").status, 200) << account.role;
    }
}

// The sign-in answer and /api/me carry the role; a role changed on the
// server counts from the account's next request, without signing in again.
TEST_F(AuthTest, TheRoleIsAnsweredAndAChangeCountsAtOnce)
{
    struct Case {
        const char* name;
        Role role;
        const char* text;
    } cases[] = {{"second-admin", Role::Admin, "admin"}, {"desk", Role::Clerk, "clerk"}};
    for (const auto& c : cases) {
        // addUser is given an explicit role here. Without one, the role depends on whether the
        // account is the database's first.
        addUser(db(), c.name, kPassword, app_->nowText(), c.role);
        Reply signedIn = login(c.name, kPassword);
        ASSERT_EQ(signedIn.status, 200);
        EXPECT_EQ(signedIn.body["data"]["user"]["role"], c.text) << c.name;
        const std::string token = signedIn.body["data"]["token"];
        Reply me = sendWith(token, "GET", "/api/me");
        ASSERT_EQ(me.status, 200);
        EXPECT_EQ(me.body["data"]["username"], c.name);
        EXPECT_EQ(me.body["data"]["role"], c.text);
        EXPECT_FALSE(me.body["data"].contains("password_hash"));

        const Role other = c.role == Role::Admin ? Role::Clerk : Role::Admin;
        // The role is changed on the server while the token stays the same.
        ASSERT_TRUE(setUserRole(db(), c.name, other, app_->nowText()));
        EXPECT_EQ(sendWith(token, "GET", "/api/me").body["data"]["role"], roleName(other));
        // Saving settings is admin-only, so 200 or 403 shows which role the server applied.
        json rule = {{"late_days_threshold", 45}};
        EXPECT_EQ(sendWith(token, "POST", "/api/settings/late-payers", &rule).status,
                  other == Role::Admin ? 200 : 403)
            << c.name;
    }
    // setUserRole returns false for a name with no account.
    EXPECT_FALSE(setUserRole(db(), "nobody", Role::Admin, app_->nowText()));
}

// Without a role given, the first account of a database is an admin and the
// later ones clerks (here the first is the test's own account).
TEST_F(AuthTest, NewAccountsWithoutARoleAreClerks)
{
    // kUser is the fixture's first account and so an admin. This later account, given no role,
    // must be a clerk.
    addUser(db(), "later", kPassword, app_->nowText());
    EXPECT_EQ(UserRepository(db()).find("later")->role, Role::Clerk);
    EXPECT_EQ(UserRepository(db()).find(kUser)->role, Role::Admin);
}

TEST_F(AuthTest, LogoutRevokesTheToken)
{
    // The same token works before signing out and gets 401 after.
    EXPECT_EQ(get("/api/students").status, 200);
    EXPECT_EQ(send("POST", "/api/logout").status, 200);
    EXPECT_EQ(get("/api/students").status, 401);
}

} // namespace vestra::test
