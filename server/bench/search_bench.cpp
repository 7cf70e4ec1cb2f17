// Name search over HTTP with 10,000 students: p50 and p95 of 200 sequential
// keep-alive requests for a one-word and a two-word Arabic query, and the
// time to read every student in pages of 500 (what a list export asks).
//
//   vestra_server_search_bench

#include "api/api_server.h"
#include "core/schema.h"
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
#include <vector>

namespace {

using namespace vestra;
using Steady = std::chrono::steady_clock;

// Elapsed time as fractional milliseconds.
double msSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

} // namespace

// Seeds the same data set as the list benchmarks, then prints latency percentiles for four
// searches and the time to read all students at two page sizes. It returns 1 on the first failed
// request.
int main()
{
    std::random_device random;
    auto dir = std::filesystem::temp_directory_path() / ("vestra-search-bench-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    auto app = std::make_unique<AppContext>(dir);
    {
        auto db = app->pool.acquire();
        migrate(*db);
        addUser(*db, "bench", "bench-password", app->nowText());
        DemoSeeder(*db, dir / "photos", 1, std::chrono::system_clock::now()).run(10000);
        // Folds the SQLite write-ahead log into the database file and truncates it before timing.
        db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    auto server = std::make_unique<BackgroundServer>(*app);
    httplib::Client cli("127.0.0.1", server->port());
    // A kept connection keeps connection setup out of each timed request.
    cli.set_keep_alive(true);
    auto answer = cli.Post("/api/login", R"({"username":"bench","password":"bench-password"})", "application/json");
    std::string token = nlohmann::json::parse(answer->body)["data"]["token"];
    httplib::Headers headers = {{"Authorization", "Bearer " + token}};

    struct Case {
        const char* name;
        std::string path;
    };
    // Each query text is percent-encoded with httplib's helper before it joins the path.
    const std::vector<Case> cases = {
        {"one word (محمد)", "/api/students?search=" + httplib::detail::encode_query_param("محمد")},
        {"two words (احمد العلي)", "/api/students?search=" + httplib::detail::encode_query_param("احمد العلي")},
        {"late payers, one word", "/api/reports/late-payers?search=" + httplib::detail::encode_query_param("محمد")},
        {"installments, one word", "/api/financial-accounts?search=" + httplib::detail::encode_query_param("محمد")},
    };
    std::printf("%-28s %8s %8s %8s\n", "query", "p50 ms", "p95 ms", "found");
    for (const auto& c : cases) {
        std::vector<double> times;
        long long found = 0;
        for (int i = 0; i < 200; ++i) {
            auto start = Steady::now();
            auto reply = cli.Get(c.path, headers);
            // Each timing covers the whole round trip, body included, and is recorded before the
            // status is checked.
            times.push_back(msSince(start));
            if (!reply || reply->status != 200) {
                std::cerr << c.path << ": request failed\n";
                return 1;
            }
            // Only the first reply is parsed, for meta.total; the same query repeats, so the count
            // is read once.
            if (i == 0)
                found = nlohmann::json::parse(reply->body)["meta"]["total"].get<long long>();
        }
        std::sort(times.begin(), times.end());
        // With 200 sorted times, index 100 (the 101st) serves as p50 and index 190 (the 191st) as
        // p95.
        std::printf("%-28s %8.2f %8.2f %8lld\n", c.name, times[100], times[190], found);
    }

    // Every student, page after page, as the client's export reads them.
    for (int perPage : {20, 500}) {
        // One timer spans every page of a pass.
        auto start = Steady::now();
        long long rows = 0;
        for (int page = 1;; ++page) {
            auto reply = cli.Get("/api/students?page=" + std::to_string(page) + "&per_page=" + std::to_string(perPage),
                                 headers);
            if (!reply || reply->status != 200) {
                std::cerr << "paging failed\n";
                return 1;
            }
            auto body = nlohmann::json::parse(reply->body);
            rows += static_cast<long long>(body["data"].size());
            // The pass stops at meta.last_page or at the first empty page, so a last_page that
            // stays ahead still cannot loop forever.
            if (page >= body["meta"]["last_page"].get<int>() || body["data"].empty())
                break;
        }
        std::printf("all students, per_page=%-4d %8.0f ms for %lld rows\n", perPage, msSince(start), rows);
    }
    // The server goes first because it holds a reference to the app context.
    server.reset();
    app.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
