// vestra-server over HTTP with 10,000 students: for each path, p50/p95 of 200
// sequential keep-alive requests and the throughput with 8, 16 and 32
// connections; next to it, the time the sqlite3 tool takes for the SQL the
// server runs for that path, captured from the same domain calls the route
// makes (the floor no server can beat).
//
//   vestra_server_http_bench [seconds per throughput run, default 3] [only paths containing this]
//
// Then a payment recorded (POST, p50/p95 sequential, and payments per second
// with 8 connections), without a request key and with one (a new
// Idempotency-Key per payment, as the desktop app sends), the two taking
// turns; "payment" runs those alone.
//
// Last, 1,000 connections that send nothing or half a request head stay
// open while a normal request is timed ("idle" runs that alone).
//
// VESTRA_BENCH_TLS=1 serves and requests over TLS (the server's own private
// certificate authority, as vestra-server makes it).

#include "api/api_server.h"
#include "core/schema.h"
#include "demo/demo_seeder.h"
#include "domain/reports.h"
#include "domain/settings.h"
#include "domain/student_repository.h"
#include "domain/system_lists.h"
#include "domain/users.h"
#include "security/tls_files.h"
#include "security/tokens.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace vestra;
using Steady = std::chrono::steady_clock;

// Where the bench's clients connect, and the authority they trust.
struct Endpoint {
    std::string url;
    std::string caCert;

    std::unique_ptr<httplib::Client> client() const
    {
        auto cli = std::make_unique<httplib::Client>(url);
        if (!caCert.empty()) {
            cli->set_ca_cert_path(caCert.c_str());
            cli->enable_server_certificate_verification(true);
        }
        cli->set_keep_alive(true);
        // A request's body leaves with its head, not after a delayed
        // acknowledgement (40 ms on every POST otherwise).
        cli->set_tcp_nodelay(true);
        return cli;
    }
};

// A path, and the domain calls its route makes (run on the bench's own
// connection to capture the SQL the server runs for it).
struct Case {
    const char* name;
    std::string path;
    std::function<void(Connection&)> work;
};

// The SELECT statements `work` runs, with their parameters written in, one
// per line: the SQL the server runs for that path.
std::string serverSql(const std::filesystem::path& file, const std::function<void(Connection&)>& work)
{
    Connection db(file);
    std::string sql;
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
            if (text && std::string_view(text).starts_with("SELECT"))
                *static_cast<std::string*>(context) += std::string(text) + ";\n";
            sqlite3_free(text);
            return 0;
        },
        &sql);
    work(db);
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return sql;
}

double floorMs(const std::filesystem::path& db, const std::string& sql)
{
    // The best of five runs of the tool, as it reports its own run time.
    const auto script = db.parent_path() / "floor.sql";
    std::ofstream(script) << ".timer on\n" << sql;
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        std::string command = "sqlite3 " + db.string() + " < " + script.string() +
                              " 2>&1 | awk '/^Run Time/ {s += $4} END {print s + 0}'";
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = 0;
        if (pipe && std::fscanf(pipe, "%lf", &seconds) == 1)
            best = std::min(best, seconds * 1000);
        if (pipe)
            pclose(pipe);
    }
    return best;
}

// A students page as the list route reads it: the page, then its payments.
void studentsPage(Connection& db, const StudentFilter& filter, std::int64_t page)
{
    StudentRepository repo(db);
    auto result = repo.page(filter, page);
    std::vector<std::int64_t> ids;
    for (const auto& row : result.rows)
        ids.push_back(row.account.id);
    repo.paymentsOf(ids);
}

StudentFilter lateFilter(Connection& db, const std::string& today)
{
    StudentFilter filter;
    filter.lateOnly = true;
    filter.lateRule = loadLateRule(db);
    filter.today = today;
    return filter;
}

// Opens `count` connections that send nothing or half a request head and
// then wait, and times a normal request made meanwhile (p50 of 20).
void idleConnections(int port, const Endpoint& endpoint, int count, const httplib::Headers& headers)
{
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::printf("idle connections: only %d opened\n", i);
            if (fd >= 0)
                ::close(fd);
            break;
        }
        if (i % 2 == 0) {
            const char head[] = "GET /api/students HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            (void)::send(fd, head, sizeof head - 1, MSG_NOSIGNAL);
        }
        sockets.push_back(fd);
    }
    auto cli = endpoint.client();
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        auto start = Steady::now();
        auto reply = cli->Get("/api/educational-stages", headers);
        times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
        if (!reply || reply->status != 200)
            std::printf("idle connections: request failed\n");
    }
    std::sort(times.begin(), times.end());
    std::printf("%zu idle connections open, stages list p50 %.2f ms, max %.2f ms\n", sockets.size(), times[10],
                times.back());
    for (int fd : sockets)
        ::close(fd);
}

// Records payments one after another (each answered only once it is on
// disk), without a request key and with one in turn, 200 of each, and
// prints their p50/p95; then the payments per second with 8 connections
// paying at once (writes are serialised), all sending one kind for a
// quarter of a second and then the other, 3 seconds of each. Taking turns,
// both kinds meet the same file and the same load on the machine: run one
// after the other on a busy machine, one kind's rate varied twofold.
void payments(AppContext& app, const Endpoint& endpoint, const httplib::Headers& headers)
{
    std::vector<std::pair<std::string, std::int64_t>> accounts;
    {
        auto db = app.pool.acquire();
        auto q = db->prepare("SELECT id, account_id FROM students WHERE deleted_at IS NULL LIMIT 500");
        while (q.step())
            accounts.emplace_back(q.text(0), q.int64(1));
    }
    std::atomic<long> receipt{0};
    auto pay = [&](httplib::Client& cli, bool keyed) {
        long n = receipt++;
        const auto& [student, account] = accounts[static_cast<std::size_t>(n) % accounts.size()];
        nlohmann::json body = {{"financial_account_id", account},
                               {"student_id", student},
                               {"amount", 1},
                               {"receipt_number", "bench-" + std::to_string(n)}};
        httplib::Headers sent = headers;
        if (keyed)
            sent.emplace("Idempotency-Key", newUuid());
        auto reply = cli.Post("/api/payments", sent, body.dump(), "application/json");
        return reply && reply->status == 201;
    };
    auto cli = endpoint.client();
    std::vector<double> times[2];
    for (int i = 0; i < 400; ++i) {
        const bool keyed = i % 2 == 1;
        auto start = Steady::now();
        if (!pay(*cli, keyed)) {
            std::cerr << "payment failed\n";
            return;
        }
        times[keyed].push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    }
    std::atomic<bool> keyedNow{false};
    std::atomic<long> done[2] = {0, 0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            auto each = endpoint.client();
            while (!stop) {
                const bool keyed = keyedNow;
                done[keyed] += pay(*each, keyed);
            }
        });
    for (int turn = 0; turn < 24; ++turn) {
        keyedNow = turn % 2 == 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    stop = true;
    for (auto& thread : threads)
        thread.join();
    for (bool keyed : {false, true}) {
        auto& kind = times[keyed];
        std::sort(kind.begin(), kind.end());
        std::printf("%-24s %8.2f %8.2f %10.0f %10s %10s %10s\n", keyed ? "payment + key (POST)" : "payment (POST)",
                    kind[100], kind[190], done[keyed] / 3.0, "-", "-", "-");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::random_device random;
    auto dir = std::filesystem::temp_directory_path() / ("vestra-http-bench-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    auto app = std::make_unique<AppContext>(dir);
    {
        auto db = app->pool.acquire();
        migrate(*db);
        addUser(*db, "bench", "bench-password", app->nowText());
        DemoSeeder(*db, dir / "photos", 1, std::chrono::system_clock::now()).run(10000);
        db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    const bool tls = std::getenv("VESTRA_BENCH_TLS") && std::string(std::getenv("VESTRA_BENCH_TLS")) == "1";
    std::optional<TlsConfig> tlsConfig;
    TlsFiles tlsFiles = defaultTlsFiles(dir);
    if (tls) {
        generateTlsFiles(tlsFiles);
        tlsConfig = TlsConfig{tlsFiles.serverCert.string(), tlsFiles.serverKey.string()};
    }
    auto server = std::make_unique<BackgroundServer>(*app, "127.0.0.1", 0, serverLimits(), tlsConfig);
    const Endpoint endpoint{(tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(server->port()),
                            tls ? tlsFiles.caCert.string() : std::string()};
    std::printf("%s\n", tls ? "over TLS" : "plain HTTP");
    auto answer = endpoint.client()->Post("/api/login", R"({"username":"bench","password":"bench-password"})", "application/json");
    std::string token = nlohmann::json::parse(answer->body)["data"]["token"];
    httplib::Headers headers = {{"Authorization", "Bearer " + token}};

    const std::string today = app->today();
    StudentFilter twoWords;
    twoWords.words = {"محمد", "ع"};
    StudentFilter unpaid;
    unpaid.status = "unpaid";
    const std::vector<Case> cases = {
        {"stages list", "/api/educational-stages", [](Connection& db) { stagesJson(db); }},
        {"students page 1", "/api/students?page=1", [](Connection& db) { studentsPage(db, {}, 1); }},
        {"students page 250", "/api/students?page=250", [](Connection& db) { studentsPage(db, {}, 250); }},
        {"students page 500", "/api/students?page=500", [](Connection& db) { studentsPage(db, {}, 500); }},
        {"search, two words", "/api/students?search=%D9%85%D8%AD%D9%85%D8%AF%20%D8%B9",
         [&](Connection& db) { studentsPage(db, twoWords, 1); }},
        {"installments unpaid p3", "/api/financial-accounts?page=3&filter=unpaid",
         [&](Connection& db) {
             StudentRepository repo(db);
             auto summary = repo.summary(unpaid);
             repo.page(unpaid, 3, summary.count);
         }},
        {"late payers", "/api/reports/late-payers?page=1",
         [&](Connection& db) { studentsPage(db, lateFilter(db, today), 1); }},
        {"dashboard", "/api/dashboard", [&](Connection& db) { dashboardJson(db, loadLateRule(db), today); }},
        {"statistics", "/api/reports/dashboard",
         [&](Connection& db) { statisticsJson(db, loadLateRule(db), today, std::nullopt, "هذا العام"); }},
    };

    std::printf("%-24s %8s %8s %10s %10s %10s %10s\n", "path", "p50 ms", "p95 ms", "8 conn/s", "16 conn/s",
                "32 conn/s", "sqlite3 ms");
    const std::string only = argc > 2 ? argv[2] : "";
    for (const auto& c : cases) {
        if (!only.empty() && std::string(c.name).find(only) == std::string::npos)
            continue;
        auto cli = endpoint.client();
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            auto start = Steady::now();
            auto reply = cli->Get(c.path, headers);
            times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
            if (!reply || reply->status != 200) {
                std::cerr << c.path << ": request failed\n";
                return 1;
            }
        }
        std::sort(times.begin(), times.end());
        double rates[3];
        int index = 0;
        for (int connections : {8, 16, 32}) {
            std::atomic<long> done{0};
            std::atomic<bool> stop{false};
            std::vector<std::thread> threads;
            for (int t = 0; t < connections; ++t)
                threads.emplace_back([&] {
                    auto each = endpoint.client();
                    while (!stop) {
                        auto reply = each->Get(c.path, headers);
                        if (reply && reply->status == 200)
                            ++done;
                    }
                });
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            stop = true;
            for (auto& thread : threads)
                thread.join();
            rates[index++] = static_cast<double>(done) / seconds;
        }
        std::printf("%-24s %8.2f %8.2f %10.0f %10.0f %10.0f %10.2f\n", c.name, times[100], times[190], rates[0],
                    rates[1], rates[2], floorMs(dir / "vestra.db", serverSql(dir / "vestra.db", c.work)));
        std::fflush(stdout);
    }
    if (only.empty() || only == "payment")
        payments(*app, endpoint, headers);
    if (only.empty() || only == "idle")
        idleConnections(server->port(), endpoint, 1000, headers);
    server.reset();
    app.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
