// One round of the offline students mirror at 10,000 realistic students:
// every page fetched from a local HTTP server (500 students a page), decoded
// on workers and written into a real cache file. Two cases: the first round
// into an empty cache (every row written) and a round that finds nothing
// changed (no row written).
//
// Per round: the time; ui_gap_ms, the longest time the UI thread's event
// loop went without a turn (a 1 ms timer); ui_cpu_ms, the UI thread's own
// CPU time; rss_growth_MiB, how much the process's resident memory grew
// over the round, and peak_MiB, the process's high-water mark (both include
// the serving thread's prepared pages, about 20 MiB).

#include "bench_support.h"
#include "students_cache_file.h"

#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/students_mirror.h"
#include "support/async_test.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <thread>

namespace {

constexpr int studentCount = 10000;

// The students as the server sends them, each already written as JSON;
// "/api/students" answers any page and "per_page" from them on its own
// thread.
class PageServer {
public:
    PageServer()
    {
        for (const Student& student : bench::makeStudents(studentCount))
            m_students.push_back(student.toJson().dump());
        m_server.set_tcp_nodelay(true);
        m_server.Get("/api/students", [this](const httplib::Request& request, httplib::Response& response) {
            const int page = std::max(1, std::atoi(request.get_param_value("page").c_str()));
            const int perPage = std::clamp(std::atoi(request.get_param_value("per_page").c_str()), 1, 500);
            const int total = int(m_students.size());
            const int lastPage = std::max(1, (total + perPage - 1) / perPage);
            std::string body = "{\"data\":[";
            for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i) {
                if (i > (page - 1) * perPage)
                    body += ',';
                body += m_students[std::size_t(i)];
            }
            body += "],\"meta\":{\"current_page\":" + std::to_string(page) + ",\"last_page\":"
                + std::to_string(lastPage) + ",\"per_page\":" + std::to_string(perPage)
                + ",\"total\":" + std::to_string(total) + "}}";
            response.set_content(body, "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // Bound and listening already: connections wait in the backlog until
        // the serving thread accepts them.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~PageServer()
    {
        m_server.stop();
        m_thread.join();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    std::vector<std::string> m_students;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// The page server, and the mirror from it into an opened cache file.
struct MirrorFixture {
    PageServer server;
    bench::StudentsCacheFile file;
    std::shared_ptr<StudentsMirror> mirror;

    MirrorFixture()
    {
        auto tokens = std::make_shared<MemorySecureStore>();
        runTask(tokens->write(QStringLiteral("auth_token"), QStringLiteral("bench")));
        auto remote = std::make_shared<StudentsRemoteDataSourceImpl>(createDioClient(tokens, server.baseUrl()));
        mirror = StudentsMirror::create(remote, file.local);
    }

    void clear() { file.clear(); }
};

std::unique_ptr<MirrorFixture> sharedFixture;

MirrorFixture& fixture()
{
    if (!sharedFixture)
        sharedFixture = std::make_unique<MirrorFixture>();
    return *sharedFixture;
}

void measureRound(benchmark::State& state, bool emptyCacheFirst)
{
    MirrorFixture& f = fixture();
    bench::EventLoopWatch watch;
    double growth = 0;
    StudentsMirror::Round last;
    for (auto _ : state) {
        state.PauseTiming();
        if (emptyCacheFirst)
            f.clear();
        else if (!runTask(f.mirror->runRound(), std::chrono::minutes(5)))
            state.SkipWithError("the preparing round failed");
        const double before = bench::processMemoryMiB("VmRSS");
        state.ResumeTiming();
        watch.start();
        const Result<StudentsMirror::Round> round = runTask(f.mirror->runRound(), std::chrono::minutes(5));
        watch.stop();
        growth = qMax(growth, bench::processMemoryMiB("VmRSS") - before);
        if (!round) {
            state.SkipWithError("the round failed");
            break;
        }
        last = *round;
    }
    state.counters["students"] = last.fetched;
    state.counters["pages"] = last.pages;
    state.counters["written"] = last.written;
    state.counters["ui_gap_ms"] = watch.longestMs();
    state.counters["ui_cpu_ms"] = watch.cpuPerSpanMs();
    state.counters["rss_growth_MiB"] = growth;
    state.counters["peak_MiB"] = bench::processMemoryMiB("VmHWM");
}

void BM_MirrorFirstRound(benchmark::State& state) { measureRound(state, true); }
void BM_MirrorUnchangedRound(benchmark::State& state) { measureRound(state, false); }

BENCHMARK(BM_MirrorFirstRound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_MirrorUnchangedRound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithSharedFixture(argc, argv, sharedFixture);
}
