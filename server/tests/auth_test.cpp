#include "test_server.h"

#include "security/tokens.h"

namespace vestra::test {

namespace {

struct Route {
    const char* method;
    const char* path;
};

const Route kProtected[] = {
    {"POST", "/api/logout"},
    {"GET", "/api/dashboard"},
    {"GET", "/api/students"},
    {"POST", "/api/students"},
    {"POST", "/api/students/00000000-0000-4000-8000-000000000001"},
    {"DELETE", "/api/students/00000000-0000-4000-8000-000000000001"},
    {"GET", "/api/students/photo/00000000-0000-4000-8000-000000000001"},
    {"GET", "/api/reports/late-payers"},
    {"GET", "/api/reports/dashboard"},
    {"GET", "/api/financial-accounts"},
    {"POST", "/api/payments"},
    {"PUT", "/api/payments/1"},
    {"GET", "/api/settings/late-payers"},
    {"POST", "/api/settings/late-payers"},
    {"GET", "/api/educational-stages"},
    {"GET", "/api/grades"},
    {"GET", "/api/sections"},
    {"POST", "/api/sections"},
    {"DELETE", "/api/sections/1"},
    {"GET", "/api/transportation-sectors"},
    {"POST", "/api/transportation-sectors"},
    {"DELETE", "/api/transportation-sectors/1"},
    {"GET", "/api/system-constants"},
};

} // namespace

using AuthTest = ServerTest;

TEST_F(AuthTest, EveryPathButLoginNeedsAValidToken)
{
    json empty = json::object();
    for (const auto& route : kProtected) {
        Reply none = send(route.method, route.path, &empty, false);
        EXPECT_EQ(none.status, 401) << route.method << ' ' << route.path;
        EXPECT_EQ(none.body["message"], "Unauthenticated.") << route.path;

        std::string saved = token_;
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
    EXPECT_EQ(token.size(), 64u);
    EXPECT_TRUE(data["device"]["id"].is_number_integer());
    EXPECT_EQ(data["user"]["username"], kUser);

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
    for (auto [user, password] : {std::pair{kUser, "wrong password"}, std::pair{"nobody", kPassword}}) {
        Reply reply = login(user, password);
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.body["message"], "اسم المستخدم أو كلمة المرور غير صحيحة");
    }
    json missing = {{"username", kUser}};
    EXPECT_EQ(send("POST", "/api/login", &missing, false).status, 422);
}

TEST_F(AuthTest, FiveFailuresWithinAMinuteThrottleTheName)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login(kUser, "wrong password").status, 401);
    Reply blocked = login(kUser, kPassword);
    EXPECT_EQ(blocked.status, 429);
    auto retry = blocked.headers.find("Retry-After");
    ASSERT_NE(retry, blocked.headers.end());
    EXPECT_GT(std::stoi(retry->second), 0);
    EXPECT_EQ(login("someone-else", "x").status, 401) << "other names are not blocked";

    nowSeconds_ += 61;
    EXPECT_EQ(login(kUser, kPassword).status, 200);
}

TEST_F(AuthTest, OneAddressRotatingNamesIsThrottledToo)
{
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(login("guess-" + std::to_string(i), "x").status, 401);
    Reply blocked = login("guess-new", "x");
    EXPECT_EQ(blocked.status, 429);
    EXPECT_NE(blocked.headers.find("Retry-After"), blocked.headers.end());
    nowSeconds_ += 61;
    EXPECT_EQ(login(kUser, kPassword).status, 200);
}

TEST(LoginThrottleTest, FailureBookkeepingStaysBounded)
{
    LoginThrottle::Limits limits;
    limits.maxKeys = 1000;
    LoginThrottle throttle(limits);
    auto now = std::chrono::system_clock::time_point(std::chrono::hours(1000));
    for (int i = 0; i < 50'000; ++i) {
        throttle.recordFailure("name-" + std::to_string(i), "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250),
                               now + std::chrono::milliseconds(i));
        throttle.recordFailure("office", "10.9.9.9", now + std::chrono::milliseconds(i));
    }
    EXPECT_LE(throttle.keyCount(), 2 * limits.maxKeys);
    // The latest guessers and the repeated name are still held back.
    auto later = now + std::chrono::milliseconds(50'000);
    EXPECT_TRUE(throttle.retryAfter("office", "", later));
    EXPECT_TRUE(throttle.retryAfter("anyone", "10.9.9.9", later));
    EXPECT_FALSE(throttle.retryAfter("someone", "10.1.1.1", later));
}

TEST_F(AuthTest, LogoutRevokesTheToken)
{
    EXPECT_EQ(get("/api/students").status, 200);
    EXPECT_EQ(send("POST", "/api/logout").status, 200);
    EXPECT_EQ(get("/api/students").status, 401);
}

} // namespace vestra::test
