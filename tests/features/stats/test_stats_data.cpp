/*
 * Exercises the statistics data layer against a FakeHttpServer and a database file in a temporary
 * folder. Each Fixture starts the server and builds the HTTP client on its base URL with an
 * in-memory secure store. It joins a remote source and a local source over one DatabaseHelper in a
 * StatsRepositoryImpl. Tests read the reports table directly through DatabaseHelper::run to see
 * which cache keys exist, and use Clock::setSource to control the times that decide pruning.
 */
#include "core/database/database_helper.h"
#include "core/di/service_locator.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "core/utils/clock.h"
#include "features/stats/data/datasources/stats_local_data_source_impl.h"
#include "features/stats/data/datasources/stats_remote_data_source_impl.h"
#include "features/stats/data/repositories/stats_repository_impl.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// The statistics data layer: the remote data source through the real HTTP
// client against a scripted server on 127.0.0.1 (what it asks, how it reads
// the answer), the cache in a real database file (keys, pruning, reading
// back) and the repository's fallback between them.

namespace {

const QString year = QStringLiteral("هذا العام");

// One report in the nested shape, with 40 students, used by the tests that need a successful
// answer.
const char* report = R"({"overview": {"total_students": 40, "collection_rate": 87.5, "bus_students": 12,
    "late_payers": 5}, "payment_status": {"fully_paid": 20, "partially_paid": 15, "unpaid": 5},
    "distribution_chart": [{"label": "روضة", "count": 10}],
    "financial_collection_last_12_months": [{"month_name": "آب", "amount": 150000}]})";

std::string wrapped(const char* payload)
{
    // Places the payload under "data", the key the remote source reads first.
    return std::string(R"({"data": )") + payload + "}";
}

struct Fixture {
    QTemporaryDir dir;
    FakeHttpServer server;
    // Declared after dir, so the folder exists when the database path is taken; members are built
    // in declaration order.
    std::shared_ptr<DatabaseHelper> database = DatabaseHelper::create(dir.filePath("cache.db"));
    std::shared_ptr<StatsLocalDataSourceImpl> local = std::make_shared<StatsLocalDataSourceImpl>(database);
    std::shared_ptr<StatsRemoteDataSourceImpl> remote;
    std::shared_ptr<StatsRepositoryImpl> repository;

    Fixture()
    {
        // Started before the client is made, since the client is created from the server's base
        // URL.
        server.start();
        remote = std::make_shared<StatsRemoteDataSourceImpl>(
            createDioClient(std::make_shared<MemorySecureStore>(), server.baseUrl()));
        repository = std::make_shared<StatsRepositoryImpl>(remote, local);
    }
    // The query of the last request, "name=value" pairs in order.
    QStringList lastQuery() const
    {
        QStringList pairs;
        // Only the newest request counts; an empty list comes back when the server saw nothing.
        const std::vector<RecordedRequest> received = server.requests();
        if (received.empty())
            return pairs;
        for (const auto& [name, value] : received.back().params)
            pairs.append(QString::fromStdString(name + "=" + value));
        return pairs;
    }
    QStringList cachedKeys()
    {
        auto keys = [](QSqlDatabase& db) {
            // Lists every key in the table, other features' rows included, sorted so size and
            // membership checks are stable.
            QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT key FROM reports ORDER BY key"));
            QStringList found;
            while (query.next())
                found.append(query.value(0).toString());
            return found;
        };
        return runTask(database->run(std::move(keys)));
    }
    // Waits until the background write of the repository has landed.
    bool waitForKey(const QString& key)
    {
        // Polls the table for up to 5000 ms, because the repository stores its copy after it has
        // answered.
        return QTest::qWaitFor([&] { return cachedKeys().contains(key); }, 5000);
    }
};

} // namespace

class TestStatsData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        ServiceLocator::instance().reset();
    }
    void cleanup()
    {
        // An empty source drops the fixed time set by the pruning tests, so it does not carry over
        // into the next test.
        Clock::setSource({});
        ServiceLocator::instance().reset();
    }

    void sendsThePeriodAndTheStageId_data()
    {
        QTest::addColumn<std::optional<qint64>>("stageId");
        QTest::addColumn<QStringList>("query");
        // Without a stage only the period is sent; with one, stage_id follows the period, whatever
        // its value.
        QTest::newRow("all stages: period only") << std::optional<qint64>() << QStringList{"period=هذا العام"};
        QTest::newRow("secondary") << std::optional<qint64>(4) << QStringList{"period=هذا العام", "stage_id=4"};
        QTest::newRow("kindergarten") << std::optional<qint64>(1) << QStringList{"period=هذا العام", "stage_id=1"};
        QTest::newRow("a stage of the school's own list")
            << std::optional<qint64>(14) << QStringList{"period=هذا العام", "stage_id=14"};
    }
    void sendsThePeriodAndTheStageId()
    {
        QFETCH(std::optional<qint64>, stageId);
        QFETCH(QStringList, query);
        Fixture f;
        f.server.on("GET", "/api/reports/dashboard", FakeResponse::json(200, wrapped(report)));
        const AppStats stats = runTask(f.remote->getStats(year, stageId));
        // The stage id on the result comes from the request, since the report carries none.
        QCOMPARE(stats.stageId, stageId);
        QCOMPARE(stats.totalStudents, 40);
        QCOMPARE(f.lastQuery(), query);
    }

    void readsTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("students");
        // The answer under data wins over a body with other figures: 7, not 99.
        QTest::newRow("data preferred") << QByteArray(R"({"data": {"overview": {"total_students": 7}},
            "overview": {"total_students": 99}})") << qint64(7);
        QTest::newRow("no data: the body") << QByteArray(R"({"overview": {"total_students": 99}})") << qint64(99);
        // A null data falls back to the whole body, just as a missing one does.
        QTest::newRow("data null: the body") << QByteArray(R"({"data": null, "overview": {"total_students": 5}})")
                                             << qint64(5);
    }
    void readsTheAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, students);
        Fixture f;
        f.server.on("GET", "/api/reports/dashboard", FakeResponse::json(200, body.toStdString()));
        QCOMPARE(runTask(f.remote->getStats(year, std::nullopt)).totalStudents, students);
    }

    void failuresBecomeServerExceptions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("server message") << 500 << QByteArray(R"({"message": "تعطل"})") << "تعطل";
        // Without a message in the body the fixed fetch error text is used, also for a 200 answer
        // whose data is a list.
        QTest::newRow("no message") << 404 << QByteArray("{}") << "خطأ في جلب الإحصائيات من الخادم";
        QTest::newRow("data not an object") << 200 << QByteArray(R"({"data": [1]})") << "خطأ في جلب الإحصائيات من الخادم";
    }
    void failuresBecomeServerExceptions()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Fixture f;
        f.server.on("GET", "/api/reports/dashboard", FakeResponse::json(status, body.toStdString()));
        try {
            runTask(f.remote->getStats(year, std::nullopt));
            QFAIL("no exception");
        } catch (const ServerException& error) {
            QCOMPARE(error.message, message);
        }
    }

    void copiesRoundTripUnderTheirOwnKey()
    {
        Fixture f;
        f.server.on("GET", "/api/reports/dashboard", FakeResponse::json(200, wrapped(report)));
        const Result<AppStats> fresh = runTask(f.repository->getStats(year, 7));
        QVERIFY(fresh);
        const QString key = StatsLocalDataSourceImpl::_generateKey(year, 7);
        // The key is stats_cache_, the period, an underscore, and the stage id or all.
        QCOMPARE(key, QStringLiteral("stats_cache_هذا العام_7"));
        QCOMPARE(StatsLocalDataSourceImpl::_generateKey(year, std::nullopt), QStringLiteral("stats_cache_هذا العام_all"));
        QVERIFY(f.waitForKey(key));
        QCOMPARE(runTask(f.local->getCachedStats(year, 7)), *fresh);
        // A copy exists only under its own key: stage 1 was never stored, so reading it throws.
        QVERIFY_THROWS_EXCEPTION(CacheException, runTask(f.local->getCachedStats(year, 1)));
    }

    void theRepositoryFallsBackToTheCopy()
    {
        Fixture f;
        f.server.on("GET", "/api/reports/dashboard", FakeResponse::json(200, wrapped(report)));
        const Result<AppStats> fresh = runTask(f.repository->getStats(year, 1));
        QVERIFY(fresh);
        QVERIFY(f.waitForKey(StatsLocalDataSourceImpl::_generateKey(year, 1)));

        f.server.on("GET", "/api/reports/dashboard", FakeResponse::json(500, R"({"message": "تعطل"})"));
        // The server now fails with 500, so the earlier copy under the same key comes back and
        // compares equal to the fresh result.
        QCOMPARE(runTask(f.repository->getStats(year, 1)), fresh);
        const Result<AppStats> none = runTask(f.repository->getStats(year, 4));
        QVERIFY(!none);
        // Stage 4 has no copy, so the failure is a cache failure carrying the repository's no-copy
        // message.
        QCOMPARE(none.error().message, StatsRepositoryImpl::noCopyMessage);
        QVERIFY(none.error().isCache());
    }

    void anUnreadableCopyIsACacheFailure()
    {
        Fixture f;
        auto write = [](QSqlDatabase& db) {
            // The first row is JSON of the wrong kind for the flat shape, a count as text; the
            // second is not JSON at all. Both must read as a cache failure.
            Sql::exec(db, QStringLiteral("INSERT INTO reports (key, json_data, cached_at) VALUES (?, ?, 1)"),
                      {StatsLocalDataSourceImpl::_generateKey(year, 1), QStringLiteral("{\"total_students\": \"x\"}")});
            Sql::exec(db, QStringLiteral("INSERT INTO reports (key, json_data, cached_at) VALUES (?, ?, 1)"),
                      {StatsLocalDataSourceImpl::_generateKey(year, 4), QStringLiteral("not json")});
        };
        runTask(f.database->run(std::move(write)));
        QVERIFY_THROWS_EXCEPTION(CacheException, runTask(f.local->getCachedStats(year, 1)));
        QVERIFY_THROWS_EXCEPTION(CacheException, runTask(f.local->getCachedStats(year, 4)));
    }

    void keepsTheTwentyNewestCopies()
    {
        Fixture f;
        // Another feature's row in the same table is never touched.
        auto other = [](QSqlDatabase& db) {
            // A row of another feature with the oldest timestamp, 0; it stays in every count
            // below, so the limit of twenty applies only to statistics copies.
            Sql::exec(db, QStringLiteral("INSERT INTO reports (key, json_data, cached_at) VALUES ('installments_cache', '[]', 0)"));
        };
        runTask(f.database->run(std::move(other)));
        qint64 now = 1'700'000'000'000;
        // Each write moves the fixed clock on by 1000 ms, so every copy has a distinct, increasing
        // time.
        Clock::setSource([&now] { return QDateTime::fromMSecsSinceEpoch(now); });
        const auto write = [&](int i) {
            AppStats stats;
            stats.period = year;
            stats.stageId = i;
            now += 1000;
            runTask(f.local->cacheStats(stats));
        };
        for (int i = 1; i <= 20; ++i)
            write(i);
        // Twenty statistics copies plus the other feature's row.
        QCOMPARE(f.cachedKeys().size(), 21);

        // Rewriting a kept key prunes nothing.
        write(1);
        // Rewriting stage 1 gives it the newest time, which leaves stage 2 as the oldest copy.
        QCOMPARE(f.cachedKeys().size(), 21);

        // A 21st key removes the oldest write, which is s02 now.
        write(21);
        const QStringList keys = f.cachedKeys();
        QCOMPARE(keys.size(), 21);
        QVERIFY(keys.contains("installments_cache"));
        QVERIFY(!keys.contains(StatsLocalDataSourceImpl::_generateKey(year, 2)));
        QVERIFY(keys.contains(StatsLocalDataSourceImpl::_generateKey(year, 1)));
        QVERIFY(keys.contains(StatsLocalDataSourceImpl::_generateKey(year, 21)));
    }

    void copiesWrittenInTheSameMillisecondKeepTheNewest()
    {
        Fixture f;
        Clock::setSource([] { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000); });
        for (int i = 1; i <= 21; ++i) {
            AppStats stats;
            stats.period = year;
            stats.stageId = i;
            runTask(f.local->cacheStats(stats));
        }
        const QStringList keys = f.cachedKeys();
        // All 21 copies share one time, and stage 1, the first written, is the one removed: among
        // equal times the earliest write goes first.
        QCOMPARE(keys.size(), 20);
        QVERIFY(!keys.contains(StatsLocalDataSourceImpl::_generateKey(year, 1)));
    }

    void aFailingCacheWriteStillShowsTheFigures()
    {
        Fixture f;
        f.server.on("GET", "/api/reports/dashboard", FakeResponse::json(200, wrapped(report)));
        QVERIFY(f.cachedKeys().isEmpty()); // the file is open: the next statement is the write
        // Arms a failing statement, which the comment above relies on being the cache write; the
        // guard sets it back to 0 even if a check below returns early.
        DatabaseHelper::failStatement(1);
        auto reset = qScopeGuard([] { DatabaseHelper::failStatement(0); });
        // The figures are still returned even though storing them fails.
        QVERIFY(runTask(f.repository->getStats(year, std::nullopt)));
        // Gives the background write time to run before checking that no copy was stored.
        QTest::qWait(200);
        QVERIFY(!f.cachedKeys().contains(StatsLocalDataSourceImpl::_generateKey(year, std::nullopt)));
    }
};

QTEST_GUILESS_MAIN(TestStatsData)
#include "test_stats_data.moc"
