// vestra-server over HTTP with 10,000 students: for each path, p50/p95 of 200
// sequential keep-alive requests and the throughput with 8, 16 and 32
// connections; next to it, the time the sqlite3 tool takes for that path's
// SQL on the same file (the floor no server can beat).
//
//   vestra_server_http_bench [seconds per throughput run, default 3] [only paths containing this]
//
// Last, 1,000 connections that send nothing or half a request head stay
// open while a normal request is timed ("idle" runs that alone).
//
// VESTRA_BENCH_TLS=1 serves and requests over TLS (the server's own private
// certificate authority, as vestra-server makes it).

#include "api/api_server.h"
#include "core/schema.h"
#include "demo/demo_seeder.h"
#include "domain/users.h"
#include "security/tls_files.h"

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
        return cli;
    }
};

struct Case {
    const char* name;
    const char* path;
    const char* sql; // what the answer needs, for the sqlite3 tool
};

const char* kPageSql = "SELECT s.*, a.* FROM students s JOIN financial_accounts a ON a.student_id = s.id "
                       "WHERE s.deleted_at IS NULL ORDER BY s.created_at DESC, s.rowid DESC LIMIT 20 OFFSET %d;"
                       "SELECT COUNT(*) FROM students WHERE deleted_at IS NULL;";

double floorMs(const std::filesystem::path& db, const std::string& sql)
{
    // The best of five runs of the tool, as it reports its own run time.
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        std::string command = "printf '.timer on\\n%s\\n' \"" + sql + "\" | sqlite3 " + db.string() +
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

    char middle[512], unpaid[512];
    std::snprintf(middle, sizeof middle, kPageSql, 250 * 20);
    std::snprintf(unpaid, sizeof unpaid, "%s",
                  "SELECT s.*, a.* FROM students s JOIN financial_accounts a ON a.student_id = s.id "
                  "WHERE s.deleted_at IS NULL AND a.paid_amount = 0 ORDER BY s.created_at DESC LIMIT 20 OFFSET 40;"
                  "SELECT COUNT(*), SUM(a.net_amount - a.paid_amount) FROM students s JOIN financial_accounts a "
                  "ON a.student_id = s.id WHERE s.deleted_at IS NULL AND a.paid_amount = 0;");
    std::string first = [] {
        char b[512];
        std::snprintf(b, sizeof b, kPageSql, 0);
        return std::string(b);
    }();
    std::vector<std::pair<Case, std::string>> cases = {
        {{"stages list", "/api/educational-stages", ""}, "SELECT * FROM stages;"},
        {{"students page 1", "/api/students?page=1", ""}, first},
        {{"students page 250", "/api/students?page=250", ""}, middle},
        {{"search, two words", "/api/students?search=%D9%85%D8%AD%D9%85%D8%AF%20%D8%B9", ""},
         "SELECT s.*, a.* FROM students s JOIN financial_accounts a ON a.student_id = s.id WHERE s.deleted_at IS "
         "NULL AND s.search_name LIKE '%محمد%' AND s.search_name LIKE '%ع%' ORDER BY s.created_at DESC LIMIT 20;"},
        {{"installments unpaid p3", "/api/financial-accounts?page=3&filter=unpaid", ""}, unpaid},
        {{"late payers", "/api/reports/late-payers?page=1", ""},
         "SELECT s.*, a.* FROM students s JOIN financial_accounts a ON a.student_id = s.id WHERE s.deleted_at IS "
         "NULL AND a.net_amount > a.paid_amount ORDER BY s.created_at DESC LIMIT 20;"},
        {{"dashboard", "/api/dashboard", ""},
         "SELECT COUNT(*), SUM(a.net_amount), SUM(a.paid_amount) FROM students s JOIN financial_accounts a ON "
         "a.student_id = s.id WHERE s.deleted_at IS NULL;"},
        {{"statistics", "/api/reports/dashboard", ""},
         "SELECT s.stage_id, COUNT(*), SUM(a.net_amount), SUM(a.paid_amount) FROM students s JOIN "
         "financial_accounts a ON a.student_id = s.id WHERE s.deleted_at IS NULL GROUP BY s.stage_id;"},
    };

    std::printf("%-24s %8s %8s %10s %10s %10s %10s\n", "path", "p50 ms", "p95 ms", "8 conn/s", "16 conn/s",
                "32 conn/s", "sqlite3 ms");
    const std::string only = argc > 2 ? argv[2] : "";
    for (const auto& [c, sql] : cases) {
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
                    rates[1], rates[2], floorMs(dir / "vestra.db", sql));
        std::fflush(stdout);
    }
    if (only.empty() || only == "idle")
        idleConnections(server->port(), endpoint, 1000, headers);
    server.reset();
    app.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
