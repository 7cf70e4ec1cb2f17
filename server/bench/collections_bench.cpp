// The accountant's reports over HTTP at 10,000 students and 100,000
// payments recorded over the last year by four accounts (a few hundred of
// them voided): p50 and p95 of 200 sequential keep-alive requests of the
// day's collections for a day, a week, a month and a whole year (first and
// a deep page, one recorder, one stage, a clerk's own), and of the audit
// trail (one row per payment: pages, a day, a user, a receipt, a name).
//
//   vestra_server_collections_bench [only cases containing this]

#include "api/api_server.h"
#include "core/schema.h"
#include "core/time_util.h"
#include "demo/demo_seeder.h"
#include "domain/users.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vestra;
using Steady = std::chrono::steady_clock;

// Passed to the demo seeder as the number of students to create, and printed with the seeding
// time.
constexpr int kStudents = 10'000;
// The total number of payments the table must hold; addPayments tops up whatever the demo data
// already recorded.
constexpr int kPayments = 100'000;

// Elapsed time since `start` on the steady clock, in fractional milliseconds.
double msSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Payments beyond the demo data's, up to kPayments: a random account, a
// random recorder, a random moment of the last 365 days; every 200th voided.
void addPayments(Connection& db, const std::vector<std::int64_t>& users, std::chrono::system_clock::time_point now)
{
    // A fixed seed, so every run inserts the same accounts, amounts, recorders and moments, and
    // the timings compare across runs.
    std::mt19937_64 random(11);
    std::vector<std::int64_t> accounts;
    {
        auto q = db.prepare("SELECT id FROM financial_accounts");
        while (q.step())
            accounts.push_back(q.int64(0));
    }
    // Insertion starts from the existing count: if the demo data holds 3,000 payments, indices
    // 3,000 to 99,999 are added, and if it already holds kPayments or more, none are.
    std::int64_t have = 0;
    {
        auto q = db.prepare("SELECT COUNT(*) FROM payments");
        q.step();
        have = q.int64(0);
    }
    // All inserts, the paid totals and the audit rows are committed together, so the seeding is
    // not one commit per row.
    Transaction tx(db);
    {
        auto insert = db.prepare("INSERT INTO payments (financial_account_id, amount, payment_date, receipt_number, "
                                 "user_id, created_at, updated_at, voided_at, voided_by, void_reason) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (std::int64_t i = have; i < kPayments; ++i) {
            // Goes back between 0 and 31,535,999 seconds from `now`, so every payment falls within
            // the last 365 days.
            auto at = now - std::chrono::seconds(random() % (365LL * 24 * 3600));
            std::string when = isoTimestamp(at);
            // Voiding depends on the index, not on the random stream: starting from 0, indices 0,
            // 200, …, 99,800 give 500 voided payments, each voided by users[0] at its own creation
            // moment.
            bool voided = i % 200 == 0;
            std::optional<std::string> voidedAt;
            if (voided)
                voidedAt = when;
            // Amounts are (25,000 + 0..39) × 100, from 2,500,000 to 2,603,900 in steps of 100;
            // receipt numbers are "B-" plus the index, so they do not repeat within this run.
            insert
                .bindAll(accounts[random() % accounts.size()], static_cast<std::int64_t>(25'000 + random() % 40) * 100,
                         isoDate(at), "B-" + std::to_string(i), users[random() % users.size()], when, when, voidedAt,
                         voided ? std::optional<std::int64_t>(users[0]) : std::nullopt,
                         voided ? std::optional<std::string>("إيصال مكرر") : std::nullopt)
                .run();
            // Resets the prepared statement so the next iteration can bind and run it again.
            insert.reset();
        }
    }
    // Recomputes each account's paid amount from its payments that are not voided, demo and added
    // alike, so the reports' figures match the rows.
    db.exec("UPDATE financial_accounts SET paid_amount = (SELECT COALESCE(SUM(amount), 0) FROM payments "
            "WHERE financial_account_id = financial_accounts.id AND voided_at IS NULL)");
    // The trail these payments would have left: one row each, as recordAudit writes it.
    db.exec("INSERT INTO audit_log (at, user_id, username, action, entity, entity_id, after_json, student_id, "
            "receipt_number) SELECT p.created_at, p.user_id, u.username, 'create', 'payment', p.id, "
            "json_object('id', p.id, 'amount', p.amount / 100.0, 'receipt_number', p.receipt_number), "
            "a.student_id, p.receipt_number FROM payments p JOIN financial_accounts a "
            "ON a.id = p.financial_account_id LEFT JOIN users u ON u.id = p.user_id ORDER BY p.created_at");
    tx.commit();
}

// Signs in with the shared bench password and returns the token from the answer's data object.
std::string token(httplib::Client& cli, const std::string& user)
{
    auto answer = cli.Post("/api/login", R"({"username":")" + user + R"(","password":"bench-password"})",
                           "application/json");
    return nlohmann::json::parse(answer->body)["data"]["token"];
}

} // namespace

int main(int argc, char** argv)
{
    // An empty filter runs every case, since finding an empty string in any name succeeds at
    // position 0.
    const std::string only = argc > 1 ? argv[1] : "";
    std::random_device random;
    // A random suffix keeps concurrent or leftover runs from sharing a database directory.
    auto dir = std::filesystem::temp_directory_path() / ("vestra-collections-bench-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    auto app = std::make_unique<AppContext>(dir);
    const auto now = std::chrono::system_clock::now();
    const std::string today = isoDate(now);
    {
        auto db = app->pool.acquire();
        migrate(*db);
        std::vector<std::int64_t> users;
        // The admin is pushed first, so users[0], the account that voids payments, is the admin.
        users.push_back(addUser(*db, "admin", "bench-password", app->nowText(), Role::Admin));
        for (const char* clerk : {"rana", "omar", "huda"})
            users.push_back(addUser(*db, clerk, "bench-password", app->nowText(), Role::Clerk));
        auto seeded = Steady::now();
        DemoSeeder(*db, dir / "photos", 1, now).run(kStudents);
        addPayments(*db, users, now);
        // Folds the write-ahead log into the main database file after seeding.
        db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        std::printf("seeded %d students and %d payments in %.0f ms\n", kStudents, kPayments, msSince(seeded));
    }
    auto server = std::make_unique<BackgroundServer>(*app);
    httplib::Client cli("127.0.0.1", server->port());
    cli.set_keep_alive(true);
    // Both tokens are taken over the same keep-alive client that the timed requests use.
    const httplib::Headers admin = {{"Authorization", "Bearer " + token(cli, "admin")}};
    const httplib::Headers clerk = {{"Authorization", "Bearer " + token(cli, "rana")}};

    // From today minus 364 days to today, 365 days counting both ends.
    const std::string year = "from=" + daysAfter(today, -364) + "&to=" + today;
    struct Case {
        std::string name;
        std::string path;
        // A reference to `admin` or `clerk`, both of which outlive `cases`.
        const httplib::Headers& headers;
    };
    const std::vector<Case> cases = {
        {"collections: a day", "/api/reports/collections?from=" + today, admin},
        {"collections: a week", "/api/reports/collections?from=" + daysAfter(today, -6) + "&to=" + today, admin},
        {"collections: a month", "/api/reports/collections?from=" + daysAfter(today, -29) + "&to=" + today, admin},
        {"collections: a year", "/api/reports/collections?" + year, admin},
        {"collections: a year, 500 rows", "/api/reports/collections?" + year + "&per_page=500", admin},
        {"collections: a year, page 200", "/api/reports/collections?" + year + "&page=200", admin},
        {"collections: a year, one recorder", "/api/reports/collections?" + year + "&user_id=3", admin},
        {"collections: a year, one stage", "/api/reports/collections?" + year + "&stage_id=3", admin},
        {"collections: a year, a clerk's own", "/api/reports/collections?" + year, clerk},
        {"collections: a day, a clerk's own", "/api/reports/collections?from=" + today, clerk},
        {"audit: first page", "/api/audit", admin},
        {"audit: page 100", "/api/audit?page=100", admin},
        {"audit: a day", "/api/audit?from=" + today + "&to=" + today, admin},
        {"audit: one user", "/api/audit?user_id=3", admin},
        {"audit: payments", "/api/audit?entity=payment", admin},
        {"audit: a receipt number", "/api/audit?q=B-50000", admin},
        {"audit: a name (محمد العلي)", "/api/audit?q=" + httplib::detail::encode_query_param("محمد العلي"), admin},
    };
    std::printf("%-40s %8s %8s %8s\n", "case", "p50 ms", "p95 ms", "rows");
    for (const auto& c : cases) {
        if (c.name.find(only) == std::string::npos)
            continue;
        std::vector<double> times;
        long long rows = 0;
        // All 200 requests go one after another over the one keep-alive connection, so the times
        // measure one request each, not throughput.
        for (int i = 0; i < 200; ++i) {
            auto start = Steady::now();
            auto reply = cli.Get(c.path, c.headers);
            times.push_back(msSince(start));
            // Any failed or non-200 reply stops the whole bench with exit status 1, printing the
            // body if there is one.
            if (!reply || reply->status != 200) {
                std::cerr << c.path << ": request failed " << (reply ? reply->body : "") << '\n';
                return 1;
            }
            // Only the first reply is parsed; its meta.total is reported as the case's row count.
            if (i == 0)
                rows = nlohmann::json::parse(reply->body)["meta"]["total"].get<long long>();
        }
        std::sort(times.begin(), times.end());
        // After sorting the 200 times, index 100 is taken as p50 and index 190 as p95.
        std::printf("%-40s %8.2f %8.2f %8lld\n", c.name.c_str(), times[100], times[190], rows);
    }
    // The server was built on *app, so it is released first; the directory is removed only after
    // both are gone.
    server.reset();
    app.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
