/*
 * Builds the fixture that each server test runs against: a temporary data directory, an
 * application context whose clock the test sets, a migrated database holding one admin user, and a
 * background server the test logs into. Requests go through sendWith, which builds an HTTP client
 * per call, adds the JSON Accept header and an optional bearer token, and turns the result into a
 * Reply. The helpers for creating students, payments and registration dates build request bodies
 * or write to the database over the lease the fixture holds for the whole test.
 */
#include "test_server.h"

#include "core/schema.h"
#include "core/time_util.h"
#include "demo/png_writer.h"
#include "domain/users.h"

#include <cstdio>
#include <random>

namespace vestra::test {

namespace fs = std::filesystem;

// Every test runs with the check that no statement is left open over a
// commit (it would keep SQLite from checkpointing), whatever the build.
const bool kCheckedCommits = [] {
    Connection::checkStatementsAtCommit(true);
    return true;
}();

std::string testUuid(int n)
{
    char buffer[40];
    // The number is zero-padded to twelve digits, so testUuid(7) gives
    // 00000000-0000-4000-8000-000000000007. Distinct non-negative numbers up to twelve digits give
    // distinct ids.
    std::snprintf(buffer, sizeof buffer, "00000000-0000-4000-8000-%012d", n);
    return buffer;
}

std::string tinyPng()
{
    // The image is 4 by 4. Red and green go 0, 60, 120, 180 along x and y, and blue is fixed at 9.
    return makePng(4, 4, [](int x, int y) { return Rgb{static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 60), 9}; });
}

void ServerTest::SetUp()
{
    std::random_device random;
    // A random suffix keeps tests that run side by side out of each other's directories.
    dataDir_ = fs::temp_directory_path() / ("vestra-server-test-" + std::to_string(random()));
    fs::create_directories(dataDir_);
    setToday("2026-12-16");
    // The clock reads nowSeconds_ on every call, so a later setToday moves the server's time too.
    app_ = std::make_unique<AppContext>(dataDir_, [this] {
        return std::chrono::system_clock::time_point(std::chrono::seconds(nowSeconds_.load()));
    });
    // The lease is held until TearDown and is what db() uses for migration and the direct database
    // helpers.
    dbLease_ = std::make_unique<ConnectionPool::Lease>(app_->pool.acquire());
    migrate(db());
    // The admin user must exist before the server starts and the login below runs.
    addUser(db(), kUser, kPassword, app_->nowText(), Role::Admin);
    server_ = std::make_unique<BackgroundServer>(*app_);
    Reply reply = login(kUser, kPassword);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    token_ = reply.body["data"]["token"].get<std::string>();
}

void ServerTest::TearDown()
{
    // The server stops first so no request still uses the context. The lease goes back to the pool
    // before the context that owns the pool is destroyed.
    server_.reset();
    dbLease_.reset();
    app_.reset();
    std::error_code ignored;
    // Errors are ignored so a directory that cannot be removed does not fail the test.
    fs::remove_all(dataDir_, ignored);
}

void ServerTest::setToday(const std::string& date)
{
    // The date must be in YYYY-MM-DD form, since fields are read from fixed positions.
    auto day = std::chrono::sys_days(std::chrono::year_month_day(
        std::chrono::year(std::stoi(date.substr(0, 4))), std::chrono::month(std::stoul(date.substr(5, 2))),
        std::chrono::day(std::stoul(date.substr(8, 2)))));
    // The clock is set to noon UTC of that day. For example, 2026-12-16 becomes that day's
    // midnight plus 43200 seconds.
    nowSeconds_ = std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count() + 12 * 3600;
}

httplib::Client ServerTest::client() const
{
    httplib::Client cli("127.0.0.1", server_->port());
    cli.set_connection_timeout(5);
    cli.set_read_timeout(30);
    return cli;
}

namespace {
Reply toReply(const httplib::Result& result)
{
    Reply reply;
    // With no response, status keeps its default and raw carries the client's error text.
    if (!result) {
        reply.raw = "no answer: " + httplib::to_string(result.error());
        return reply;
    }
    reply.status = result->status;
    reply.headers = result->headers;
    reply.raw = result->body;
    // Parsing with exceptions off turns a non-JSON body into a discarded value instead of
    // throwing, and raw still holds the text.
    reply.body = json::parse(result->body, nullptr, false);
    return reply;
}
} // namespace

Reply ServerTest::send(const std::string& method, const std::string& path, const json* body, bool authorised,
                       const httplib::Headers& extra)
{
    // An unauthorised call passes an empty token, so sendWith adds no Authorization header.
    return sendWith(authorised ? token_ : std::string(), method, path, body, extra);
}

std::string ServerTest::signInNew(const std::string& name, Role role)
{
    addUser(db(), name, kPassword, app_->nowText(), role);
    // A device id per name gives each new user its own device in the login request.
    Reply reply = login(name, kPassword, "device-" + name);
    EXPECT_EQ(reply.status, 200) << reply.raw;
    return reply.body["data"]["token"].get<std::string>();
}

Reply ServerTest::sendWith(const std::string& token, const std::string& method, const std::string& path,
                           const json* body, const httplib::Headers& extra)
{
    auto cli = client();
    httplib::Headers headers = extra;
    headers.emplace("Accept", "application/json");
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    // A null body sends an empty payload.
    std::string payload = body ? body->dump() : "";
    if (method == "GET")
        return toReply(cli.Get(path, headers));
    if (method == "POST")
        return toReply(cli.Post(path, headers, payload, "application/json"));
    if (method == "PUT")
        return toReply(cli.Put(path, headers, payload, "application/json"));
    // Any method other than GET, POST or PUT is sent as DELETE, and DELETE carries no body.
    return toReply(cli.Delete(path, headers));
}

Reply ServerTest::postMultipart(const std::string& path, const httplib::MultipartFormDataItems& items)
{
    auto cli = client();
    httplib::Headers headers = {{"Accept", "application/json"}, {"Authorization", "Bearer " + token_}};
    return toReply(cli.Post(path, headers, items));
}

Reply ServerTest::login(const std::string& user, const std::string& password, const std::string& device)
{
    json body = {{"username", user}, {"password", password}, {"device_id", device},
                 {"device_name", "iOS Device"}, {"platform", "android"}};
    // Login is sent without the stored token, since it is the call that produces one.
    return send("POST", "/api/login", &body, false);
}

json ServerTest::studentBody(const json& overrides)
{
    // Incrementing the counter first gives every body a fresh id, starting at 1.
    json body = {{"id", testUuid(++uuidCounter_)},
                 {"first_name", "سامر"},
                 {"father_name", "خالد"},
                 {"grandfather_name", "محمد"},
                 {"last_name", "الحلبي"},
                 {"educational_stage_id", 2},
                 {"grade_id", 5},
                 {"section_id", nullptr},
                 {"section", nullptr},
                 {"gender", "male"},
                 {"payment_status", "paid"},
                 {"remaining_amount", 0.0},
                 {"net_amount", 1.0},
                 {"paid_amount", 999999.0},
                 {"mother_name", nullptr},
                 {"birth_date", "2016/03/07"},
                 {"landline_phone", nullptr},
                 {"mother_phone", "0999123456"},
                 {"father_phone", nullptr},
                 {"teacher", nullptr},
                 {"transportation_type", "walk"},
                 {"base_amount", 1000000.0},
                 {"transport_fees", 0.0},
                 {"discount", 0.0},
                 {"discount_reason", nullptr},
                 {"payments", "1|500|2024-01-01|77"},
                 {"academic_status", "regular"},
                 {"health_status", nullptr},
                 {"installments_count", 1},
                 {"transportation_sector_id", nullptr},
                 {"photo_url", nullptr}};
    // Overrides replace existing keys or add new ones. Setting a key to null sends a JSON null
    // rather than removing it.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        body[it.key()] = it.value();
    return body;
}

json ServerTest::createStudent(const json& overrides)
{
    Reply reply = post("/api/students", studentBody(overrides));
    EXPECT_EQ(reply.status, 201) << reply.raw;
    // If creation fails, the mismatch is recorded but the test goes on, and the data member of
    // whatever came back is returned.
    return reply.body["data"];
}

json ServerTest::pay(const json& student, double amount, const std::string& receipt)
{
    // The account id is read as a number from the created student and sent as a string.
    json body = {{"financial_account_id", std::to_string(student["financial_account"]["id"].get<long long>())},
                 {"student_id", student["id"]},
                 {"payment_date", "2026-12-16"},
                 {"amount", amount},
                 {"receipt_number", receipt}};
    Reply reply = post("/api/payments", body);
    EXPECT_EQ(reply.status, 201) << reply.raw;
    // The whole reply body is returned, not just its data member.
    return reply.body;
}

void ServerTest::setRegistered(const std::string& studentId, const std::string& date)
{
    // The timestamp is written straight into the table, bypassing the API, with a fixed 08:00 UTC
    // time on the given date.
    db().prepare("UPDATE students SET created_at = ? WHERE id = ?")
        .bindAll(date + "T08:00:00.000000Z", studentId)
        .run();
}

} // namespace vestra::test
