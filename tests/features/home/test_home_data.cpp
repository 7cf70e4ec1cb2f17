/*
 * Runs HomeRepositoryImpl over a real remote source and a local source backed by a cache file in a
 * temporary directory, against a server started once with 30 students. Every client shares the
 * tokens signed in by initTestCase. The main test compares the repository's figures with the
 * server's raw JSON, then reuses the same cache behind a stopped server. Two further tests drive
 * the local source alone: one feeds it unreadable rows, and one checks that a second write
 * replaces the single row.
 */
#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "features/home/data/datasources/home_local_data_source_impl.h"
#include "features/home/data/datasources/home_remote_data_source_impl.h"
#include "features/home/data/repositories/home_repository_impl.h"
#include "support/async_test.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <QTemporaryDir>
#include <QTest>

// The dashboard's data layer against a seeded vestra-server on 127.0.0.1
// with a real cache file: the figures equal the server's, are kept, and are
// served from the cache once the server is stopped.

namespace {

struct Fixture {
    QTemporaryDir dir;
    // dir is declared before database, and members initialise in declaration order, so the
    // temporary path exists when the database is created.
    std::shared_ptr<DatabaseHelper> database = DatabaseHelper::create(dir.filePath("cache.db"));
    std::shared_ptr<HomeLocalDataSourceImpl> local = std::make_shared<HomeLocalDataSourceImpl>(database);
    std::shared_ptr<HttpClient> client;
    std::shared_ptr<HomeRepositoryImpl> repository;

    Fixture(const QString& baseUrl, std::shared_ptr<SecureStore> tokens)
    {
        client = createDioClient(std::move(tokens), baseUrl);
        repository = std::make_shared<HomeRepositoryImpl>(std::make_shared<HomeRemoteDataSourceImpl>(client), local);
    }
    // Counts the row stored under the key 'dashboard'; the main test polls this instead of reading
    // it once.
    bool hasCachedRow()
    {
        auto count = [](QSqlDatabase& db) {
            QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM dashboard_stats WHERE key = 'dashboard'"));
            return query.next() ? query.value(0).toInt() : 0;
        };
        // database->run hands the lambda the connection and yields its return value as a task.
        return runTask(database->run(std::move(count))) == 1;
    }
};

} // namespace

class TestHomeData : public QObject {
    Q_OBJECT

    VestraServerProcess m_server;
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();

private Q_SLOTS:
    void initTestCase()
    {
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        // Thirty seeded students, which fresh->totalStudents must equal.
        const QString error = m_server.start(30);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto client = createDioClient(m_tokens, m_server.baseUrl());
        QVERIFY(!signIn(*client, *m_tokens).isEmpty());
    }

    // The figures equal the server's own answer, are kept, and come back
    // from the cache after the server has gone.
    void serverFiguresAreKeptAndServedOffline()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        // The raw answer is read straight from the client, so the repository's figures can be
        // checked against the server's own JSON fields.
        const HttpResponse raw = runTask(f.client->get("/api/dashboard"));
        const Json& data = raw.body["data"];

        const Result<HomeStats> fresh = runTask(f.repository->getDashboardStats());
        QVERIFY(fresh);
        QCOMPARE(fresh->totalStudents, 30);
        QCOMPARE(fresh->paidStudents, data["header_stats"]["fully_paid"].get<qint64>());
        QCOMPARE(fresh->unpaidStudents, data["header_stats"]["not_fully_paid"].get<qint64>());
        QCOMPARE(fresh->dueInstallments, data["quick_access"]["due_installments"].get<qint64>());
        QCOMPARE(fresh->lateStudents, data["quick_access"]["late_payers"].get<qint64>());
        QCOMPARE(fresh->totalNetAmount, data["financial_overview"]["total_net_amount"].get<double>());
        QCOMPARE(fresh->totalPaidAmount, data["financial_overview"]["total_paid_amount"].get<double>());
        QVERIFY(fresh->totalNetAmount > 0);
        // The rate is a fraction in (0, 1], not a percentage.
        QVERIFY(fresh->collectionRate > 0 && fresh->collectionRate <= 1);
        QVERIFY(QTest::qWaitFor([&] { return f.hasCachedRow(); }, 5000));
        // The local source reads back exactly what the repository returned.
        QCOMPARE(runTask(f.local->getLastDashboardStats()), *fresh);

        // The same cache file, a server address where nobody answers.
        m_server.stop();
        // The stopped server keeps its baseUrl, so requests through this client fail. local is
        // swapped for one over f.database, so only the cache can answer.
        Fixture offline(m_server.baseUrl(), m_tokens);
        offline.local = std::make_shared<HomeLocalDataSourceImpl>(f.database);
        offline.repository = std::make_shared<HomeRepositoryImpl>(
            std::make_shared<HomeRemoteDataSourceImpl>(offline.client), offline.local);
        QCOMPARE(runTask(offline.repository->getDashboardStats()), fresh);

        // No cache and no server: the failure with its message.
        Fixture empty(m_server.baseUrl(), m_tokens);
        // empty has its own new cache file, so neither source has data.
        const Result<HomeStats> none = runTask(empty.repository->getDashboardStats());
        QVERIFY(!none);
        QVERIFY(none.error().isCache());
        QCOMPARE(none.error().message, HomeRepositoryImpl::noDataMessage);
    }

    void unreadableCacheRowsAreCacheExceptions_data()
    {
        // Three ways a stored row can be unreadable: broken JSON, a field of the wrong type, and
        // JSON that is not an object.
        QTest::addColumn<QString>("row");
        QTest::newRow("not JSON") << "{{";
        QTest::newRow("wrong kind") << R"({"total_students": "12"})";
        QTest::newRow("not an object") << "[1]";
    }
    void unreadableCacheRowsAreCacheExceptions()
    {
        QFETCH(QString, row);
        QTemporaryDir dir;
        auto database = DatabaseHelper::create(dir.filePath("cache.db"));
        HomeLocalDataSourceImpl local(database);
        // An empty table also throws CacheException, before any row exists.
        QVERIFY_THROWS_EXCEPTION(CacheException, runTask(local.getLastDashboardStats()));
        auto write = [row](QSqlDatabase& db) {
            // Uses the same 'dashboard' key that hasCachedRow looks for.
            Sql::exec(db, QStringLiteral("INSERT INTO dashboard_stats (key, json_data, cached_at) VALUES ('dashboard', ?, 1)"),
                      {row});
        };
        runTask(database->run(std::move(write)));
        QVERIFY_THROWS_EXCEPTION(CacheException, runTask(local.getLastDashboardStats()));
    }

    void writingTwiceKeepsOneRow()
    {
        QTemporaryDir dir;
        auto database = DatabaseHelper::create(dir.filePath("cache.db"));
        HomeLocalDataSourceImpl local(database);
        const HomeStats first{1, 1, 0, 0, 0, 1, 10, 10, 0};
        const HomeStats second{2, 1, 1, 1, 1, 0.5, 20, 10, 10};
        runTask(local.cacheDashboardStats(first));
        runTask(local.cacheDashboardStats(second));
        // The second write replaced the first one's values.
        QCOMPARE(runTask(local.getLastDashboardStats()), second);
        auto count = [](QSqlDatabase& db) {
            QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM dashboard_stats"));
            // -1 separates "no result row" from a count of zero.
            return query.next() ? query.value(0).toInt() : -1;
        };
        QCOMPARE(runTask(database->run(std::move(count))), 1);
    }
};

QTEST_GUILESS_MAIN(TestHomeData)
#include "test_home_data.moc"
