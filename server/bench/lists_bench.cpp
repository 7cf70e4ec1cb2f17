// How fast the two big lists answer over HTTP with 10,000 students.

#include "api/api_server.h"
#include "core/schema.h"
#include "demo/demo_seeder.h"
#include "domain/users.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <random>

namespace {

using namespace vestra;

// Builds one shared test server: a temporary data folder, a migrated database with a bench user
// and 10,000 seeded students, a running background server, and a bearer token from one sign-in.
// Every benchmark issues its requests through run.
class Fixture {
public:
    Fixture()
    {
        std::random_device random;
        // A random suffix keeps parallel runs from sharing a folder.
        dir_ = std::filesystem::temp_directory_path() / ("vestra-server-bench-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        app_ = std::make_unique<AppContext>(dir_);
        {
            // The block ends the connection's lifetime before the server starts.
            auto db = app_->pool.acquire();
            migrate(*db);
            addUser(*db, "bench", "bench-password", app_->nowText());
            DemoSeeder(*db, dir_ / "photos", 1, std::chrono::system_clock::now()).run(10000);
        }
        server_ = std::make_unique<BackgroundServer>(*app_);
        httplib::Client cli("127.0.0.1", server_->port());
        auto answer = cli.Post("/api/login", R"({"username":"bench","password":"bench-password"})", "application/json");
        token_ = nlohmann::json::parse(answer->body)["data"]["token"];
    }
    // The server is stopped before the app context it uses is destroyed, and the folder is removed
    // only after both are gone.
    ~Fixture()
    {
        server_.reset();
        app_.reset();
        std::filesystem::remove_all(dir_);
    }

    // One keep-alive client per benchmark; each iteration is one authorized GET, and any failed or
    // non-200 reply ends the benchmark with an error.
    void run(benchmark::State& state, const std::string& path)
    {
        httplib::Client cli("127.0.0.1", server_->port());
        cli.set_keep_alive(true);
        httplib::Headers headers = {{"Authorization", "Bearer " + token_}};
        for (auto _ : state) {
            auto answer = cli.Get(path, headers);
            if (!answer || answer->status != 200) {
                state.SkipWithError("request failed");
                break;
            }
            // Reading the body size keeps the reply from being optimized away.
            benchmark::DoNotOptimize(answer->body.size());
        }
    }

private:
    std::filesystem::path dir_;
    std::unique_ptr<AppContext> app_;
    std::unique_ptr<BackgroundServer> server_;
    std::string token_;
};

// A function-local static, built on the first benchmark that calls it and reused by the rest.
Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_StudentsFirstPage(benchmark::State& state) { fixture().run(state, "/api/students?page=1"); }
// Page 500 is the last page only if a page holds 20 rows: 10,000 / 20 = 500.
void BM_StudentsLastPage(benchmark::State& state) { fixture().run(state, "/api/students?page=500"); }
void BM_StudentsSearch(benchmark::State& state)
{
    fixture().run(state, "/api/students?search=%D9%85%D8%AD%D9%85%D8%AF"); // محمد
}
void BM_LatePayers(benchmark::State& state) { fixture().run(state, "/api/reports/late-payers?page=1"); }
void BM_InstallmentsFirstPage(benchmark::State& state) { fixture().run(state, "/api/financial-accounts?page=1"); }
void BM_InstallmentsUnpaid(benchmark::State& state)
{
    fixture().run(state, "/api/financial-accounts?page=3&filter=unpaid");
}

// Every result is reported in milliseconds.
BENCHMARK(BM_StudentsFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudentsLastPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudentsSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatePayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallmentsFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallmentsUnpaid)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
