// The students cache with 10,000 realistic students in a real cache file:
// writing them in one batch, reading them back the way the students screen
// does (SQL on the database thread, decoding on worker threads), the pieces
// of that read on their own, and the sqlite3 command-line tool reading the
// same column of the same file as a yardstick.
//
// Times are per operation (one operation = all 10,000 students); per_row is
// the same time divided by the row count. ui_gap_ms is the longest time the
// UI thread's event loop went without a turn during an operation, ui_cpu_ms
// the CPU time the UI thread itself spent on one (the rest ran on the
// database thread and the workers).

#include "bench_support.h"
#include "students_cache_file.h"

#include "core/database/database_helper.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "support/async_test.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

constexpr int studentCount = 10000;

// The newest-first read of the whole cache, as the students screen asks for
// it offline (no stage, no search).
const QString readSql = QStringLiteral("SELECT CAST(json_data AS BLOB) FROM students ORDER BY created_at DESC");

class CacheFixture {
public:
    CacheFixture() { m_students.students = bench::makeStudents(studentCount); }

    DatabaseHelper& database() { return *m_file.database; }
    StudentsLocalDataSourceImpl& local() { return *m_file.local; }
    const StudentsData& students() const { return m_students; }
    QString filePath() const { return m_file.database->filePath(); }

    void clear() { m_file.clear(); }

    int rowCount()
    {
        auto count = [](QSqlDatabase& db) {
            QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM students"));
            query.next();
            return query.value(0).toInt();
        };
        return runTask(m_file.database->run(std::move(count)));
    }

    // The read benchmarks need the full table whatever ran before them.
    void ensureFilled()
    {
        if (rowCount() != studentCount) {
            clear();
            runTask(m_file.local->cacheStudents(m_students));
        }
    }

    QList<QByteArray> readRows()
    {
        auto read = [](QSqlDatabase& db) {
            QSqlQuery query = Sql::exec(db, readSql);
            QList<QByteArray> rows;
            while (query.next())
                rows.append(query.value(0).toByteArray());
            return rows;
        };
        return runTask(m_file.database->run(std::move(read)));
    }

private:
    bench::StudentsCacheFile m_file;
    StudentsData m_students;
};

// Made on first use, dropped in main() while the application object (and
// so the database thread's shutdown) still works.
std::unique_ptr<CacheFixture> sharedFixture;

CacheFixture& fixture()
{
    if (!sharedFixture)
        sharedFixture = std::make_unique<CacheFixture>();
    return *sharedFixture;
}

void reportRows(benchmark::State& state, int rows)
{
    state.counters["rows"] = rows;
    state.counters["per_row"] = benchmark::Counter(
        rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// cacheStudents of the whole list into an empty table: row maps and JSON
// text on the UI thread, then one INSERT OR REPLACE batch in one transaction
// on the database thread.
void BM_CacheWrite(benchmark::State& state)
{
    CacheFixture& f = fixture();
    bench::EventLoopWatch watch;
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
        watch.start();
        runTask(f.local().cacheStudents(f.students()));
        watch.stop();
    }
    if (f.rowCount() != studentCount)
        state.SkipWithError("the cache does not hold every student");
    reportRows(state, studentCount);
    state.counters["ui_gap_ms"] = watch.longestMs();
    state.counters["ui_cpu_ms"] = watch.cpuPerSpanMs();
}

// The same batch over rows that are already there (each one replaced), as
// when the office browses pages it has cached before.
void BM_CacheRewrite(benchmark::State& state)
{
    CacheFixture& f = fixture();
    f.ensureFilled();
    for (auto _ : state)
        runTask(f.local().cacheStudents(f.students()));
    reportRows(state, studentCount);
}

// getCachedStudents(1, "", none): the whole read as the product does it.
void BM_CacheRead(benchmark::State& state)
{
    CacheFixture& f = fixture();
    f.ensureFilled();
    bench::EventLoopWatch watch;
    qsizetype read = 0;
    for (auto _ : state) {
        watch.start();
        StudentsData data = runTask(f.local().getCachedStudents(1, QString(), std::nullopt));
        watch.stop();
        // Dropping the list is the screen's business later, not the read's.
        state.PauseTiming();
        read = data.students.size();
        data = {};
        state.ResumeTiming();
    }
    if (read != studentCount)
        state.SkipWithError("the read did not return every student");
    reportRows(state, studentCount);
    state.counters["ui_gap_ms"] = watch.longestMs();
    state.counters["ui_cpu_ms"] = watch.cpuPerSpanMs();
    state.counters["workers"] = QThreadPool::globalInstance()->maxThreadCount();
}

// Only the SQL part of the read: the same statement into QByteArray rows on
// the database thread, nothing decoded.
void BM_CacheReadSqlOnly(benchmark::State& state)
{
    CacheFixture& f = fixture();
    f.ensureFilled();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QList<QByteArray> rows = f.readRows();
        bytes = 0;
        for (const QByteArray& row : rows)
            bytes += row.size();
    }
    reportRows(state, studentCount);
    state.counters["json_MiB"] = bytes / 1048576.0;
}

// Only the decoding, on one thread (the calling one): what the UI thread
// would pay if the rows were decoded there.
void BM_CacheDecodeOneThread(benchmark::State& state)
{
    CacheFixture& f = fixture();
    f.ensureFilled();
    const QList<QByteArray> rows = f.readRows();
    for (auto _ : state) {
        const QList<Student> students = StudentsLocalDataSourceImpl::_parseStudentRows(rows);
        benchmark::DoNotOptimize(students.size());
    }
    reportRows(state, studentCount);
}

// The sqlite3 command-line tool reading the same column of the same file in
// the same order, its output read whole through a pipe. Includes starting
// the process (see BM_Sqlite3CliStart).
void runSqlite3(benchmark::State& state, const QString& sql, qint64* outputBytes)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty()) {
        state.SkipWithError("sqlite3 is not installed (scripts/bootstrap.sh installs it)");
        return;
    }
    const QString file = fixture().filePath();
    for (auto _ : state) {
        QProcess sqlite;
        sqlite.start(program, {QStringLiteral("-batch"), file, sql});
        QByteArray output;
        // A benchmark may block: the pipe is drained as it fills.
        while (sqlite.waitForReadyRead(-1))
            output += sqlite.readAllStandardOutput();
        sqlite.waitForFinished(-1);
        output += sqlite.readAllStandardOutput();
        if (sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0) {
            state.SkipWithError(("sqlite3 failed: " + sqlite.readAllStandardError()).constData());
            break;
        }
        *outputBytes = output.size();
    }
}

void BM_Sqlite3CliRead(benchmark::State& state)
{
    fixture().ensureFilled();
    qint64 bytes = 0;
    runSqlite3(state, readSql, &bytes);
    reportRows(state, studentCount);
    state.counters["output_MiB"] = bytes / 1048576.0;
}

// Starting sqlite3 on the file and running a trivial statement: the part of
// BM_Sqlite3CliRead that is not reading.
void BM_Sqlite3CliStart(benchmark::State& state)
{
    fixture().ensureFilled();
    qint64 bytes = 0;
    runSqlite3(state, QStringLiteral("SELECT 1"), &bytes);
}

BENCHMARK(BM_CacheWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CacheRewrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CacheRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CacheReadSqlOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CacheDecodeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Sqlite3CliRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Sqlite3CliStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithSharedFixture(argc, argv, sharedFixture);
}
