/*
 * Tests the SQLite cache helper: opening and migrating files of each user version to schema 4, the
 * journal and foreign-key settings, clearing the installments cache row, damaged files, owner-only
 * permissions, a shared first opening, errors reaching awaiting coroutines, and transactions. A
 * message handler installed once captures the helper's logging category from any thread, and init
 * clears that log, so each test compares the exact lines it caused. Every test gets a fresh
 * temporary folder and helper, and readState and reportKeys read back through the helper's own
 * run.
 */
#include "core/database/database_helper.h"
#include "core/database/database_schema.h"
#include "core/utils/clock.h"
#include "support/async_test.h"

#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lines of the "vestra.db" category, from any thread.
QMutex logMutex;
// Guarded by logMutex, since lines can arrive from other threads while the test thread takes them.
QStringList dbLog;
// Set in initTestCase before any message reaches captureDbLog; every message outside the category
// is passed on to it.
QtMessageHandler previousHandler = nullptr;

void captureDbLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // context.category can be null, so it is checked before the comparison.
    if (context.category && QByteArray(context.category) == "vestra.db") {
        QMutexLocker lock(&logMutex);
        dbLog << message;
        return;
    }
    previousHandler(type, context, message);
}

QStringList takeLog()
{
    QMutexLocker lock(&logMutex);
    // std::exchange hands back the lines and leaves the list empty in one locked step, so no line
    // is lost or read twice.
    return std::exchange(dbLog, {});
}

// These must match the helper's text exactly, emoji and ellipsis included, because the tests
// compare whole lists for equality.
const QString createLine = QStringLiteral("🗄️ [DB] Creating schema v4…");
const QString createdLine = QStringLiteral("✅ [DB] Schema created successfully");
const QString v1Line = QStringLiteral("🗄️ [DB] Migration v1 → v2 applied");
const QString v2Line = QStringLiteral("🗄️ [DB] Migration v2 → v3 applied");
const QString v3Line = QStringLiteral("🗄️ [DB] Migration v3 → v4 applied");
const QString invalidatedLine = QStringLiteral("🗑️ [DB] Installments cache invalidated");

QString openingLine(const QString& path)
{
    return QStringLiteral("🗄️ [DB] Opening database at ") + path;
}

// The start version varies by row; the target is 4 in every case here.
QString upgradingLine(int from)
{
    return QStringLiteral("🗄️ [DB] Upgrading from v%1 to v4…").arg(from);
}

// Sorted by name to match the ORDER BY in readState.
const QStringList allTables = {QStringLiteral("dashboard_stats"), QStringLiteral("financial_accounts"),
                               QStringLiteral("payments"), QStringLiteral("reports"),
                               QStringLiteral("students")};

// A file as an older (or newer) program left it: the five tables, one
// dashboard row, no indexes, the given user version.
void writeOldFile(const QString& path, int version, bool dashboardHasCachedAt)
{
    // A named connection keeps this writer apart from the helper's own connection.
    const QString connection = QStringLiteral("old_file");
    {
        // db lives only inside this block, so it is gone before removeDatabase runs, as Qt
        // requires for a connection to be removed cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // No indexes are made and the dashboard row is given no cached_at value, so readState can
        // show what a migration added: missing indexes stay missing, and cached_at is either
        // absent or at its default 0.
        const QStringList statements = {
            QStringLiteral("CREATE TABLE students (id TEXT PRIMARY KEY, full_name TEXT, stage_id INTEGER, "
                           "created_at TEXT NOT NULL, json_data TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE payments (id TEXT PRIMARY KEY, student_id TEXT NOT NULL, "
                           "json_data TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE financial_accounts (id TEXT PRIMARY KEY, student_id TEXT NOT NULL UNIQUE, "
                           "json_data TEXT NOT NULL)"),
            dashboardHasCachedAt
                ? QStringLiteral("CREATE TABLE dashboard_stats (key TEXT PRIMARY KEY, json_data TEXT NOT NULL, "
                                 "cached_at INTEGER NOT NULL DEFAULT 0)")
                : QStringLiteral("CREATE TABLE dashboard_stats (key TEXT PRIMARY KEY, json_data TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE reports (key TEXT PRIMARY KEY, json_data TEXT NOT NULL, "
                           "cached_at INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("INSERT INTO dashboard_stats (key, json_data) VALUES ('dashboard', '{}')"),
            QStringLiteral("PRAGMA user_version = %1").arg(version),
        };
        // QVERIFY2 returns from this function on the first failing statement, so nothing after it
        // is written.
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

struct FileState {
    int userVersion = -1;
    QString journalMode;
    int foreignKeys = -1;
    QStringList tables;
    QStringList indexes;
    bool dashboardHasCachedAt = false;
    QVariant dashboardRowCachedAt; // invalid without the row or the column
};

// Collects the first column of every row as text; no rows gives an empty list.
QStringList column(QSqlQuery query)
{
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

FileState readState(DatabaseHelper& helper)
{
    return runTask(helper.run([](QSqlDatabase& db) {
        FileState state;
        state.userVersion = DatabaseSchema::userVersion(db);
        state.journalMode = column(Sql::exec(db, QStringLiteral("PRAGMA journal_mode"))).value(0);
        state.foreignKeys = column(Sql::exec(db, QStringLiteral("PRAGMA foreign_keys"))).value(0).toInt();
        state.tables = column(Sql::exec(
            db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")));
        // sql IS NOT NULL leaves out the automatic indexes SQLite makes for primary keys and
        // UNIQUE, so only named CREATE INDEX entries are listed.
        state.indexes = column(Sql::exec(
            db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                               "ORDER BY name")));
        // The second column of table_info is the column name.
        QSqlQuery columns = Sql::exec(db, QStringLiteral("PRAGMA table_info(dashboard_stats)"));
        while (columns.next())
            state.dashboardHasCachedAt |= columns.value(1).toString() == QStringLiteral("cached_at");
        if (state.dashboardHasCachedAt) {
            QSqlQuery row = Sql::exec(db, QStringLiteral("SELECT cached_at FROM dashboard_stats WHERE key = ?"),
                                      {QStringLiteral("dashboard")});
            // Without a dashboard row the value stays an invalid QVariant, as for a new file.
            if (row.next())
                state.dashboardRowCachedAt = row.value(0);
        }
        return state;
    }));
}

QStringList reportKeys(DatabaseHelper& helper)
{
    return runTask(helper.run([](QSqlDatabase& db) {
        return column(Sql::exec(db, QStringLiteral("SELECT key FROM reports ORDER BY key")));
    }));
}

} // namespace

// What others than the owner may do with a path (nothing, for the cache).
QFile::Permissions othersMay(const QString& path)
{
    // Only the group and other bits survive the mask; a zero result means nobody but the owner may
    // read, write or enter.
    return QFileInfo(path).permissions()
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
           | QFile::ExeOther);
}

class TestDatabaseHelper : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Points into a cache subfolder that does not exist yet, so for a new file the helper has to
    // make the folder itself.
    QString m_path;

private Q_SLOTS:
    // Installed once for the case; messages from other categories still reach the previous
    // handler.
    void initTestCase() { previousHandler = qInstallMessageHandler(captureDbLog); }

    void init()
    {
        // A fresh folder per test, so no file carries over between rows.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("cache/vestra_school_v4.db"));
        takeLog();
    }

    void opensEveryKnownFile_data()
    {
        QTest::addColumn<int>("fileVersion"); // 0: no file yet
        QTest::addColumn<bool>("fileHasCachedAt");
        QTest::addColumn<QStringList>("expectedLog"); // after the opening line
        QTest::addColumn<int>("expectedVersion");
        QTest::addColumn<QStringList>("expectedIndexes");
        QTest::addColumn<bool>("expectedCachedAt");
        QTest::addColumn<QVariant>("expectedRowCachedAt");

        const QStringList indexes = {QStringLiteral("idx_payments_student"), QStringLiteral("idx_students_full_name"),
                                     QStringLiteral("idx_students_stage_id")};
        // A new file is made directly at v4 with the three indexes and a cached_at column, but has
        // no dashboard row, so the row value stays invalid.
        QTest::newRow("new file") << 0 << false << QStringList{createLine, createdLine} << 4 << indexes << true
                                  << QVariant();
        // From v1 each step runs in turn and logs its own line; migrations add no indexes, and the
        // existing row gets cached_at 0.
        QTest::newRow("v1") << 1 << false << QStringList{upgradingLine(1), v1Line, v2Line, v3Line} << 4
                            << QStringList{} << true << QVariant(0);
        QTest::newRow("v2") << 2 << false << QStringList{upgradingLine(2), v2Line, v3Line} << 4 << QStringList{}
                            << true << QVariant(0);
        QTest::newRow("v3") << 3 << false << QStringList{upgradingLine(3), v3Line} << 4 << QStringList{} << true
                            << QVariant(0);
        QTest::newRow("v3 that has cached_at") << 3 << true << QStringList{upgradingLine(3), v3Line} << 4
                                               << QStringList{} << true << QVariant(0);
        QTest::newRow("v4") << 4 << true << QStringList{} << 4 << QStringList{} << true << QVariant(0);
        // A newer file gets no migration and no cached_at column, but its user version is
        // rewritten to 4.
        QTest::newRow("v5: no schema work, relabelled 4") << 5 << false << QStringList{} << 4 << QStringList{} << false
                                                 << QVariant();
    }

    void opensEveryKnownFile()
    {
        QFETCH(int, fileVersion);
        QFETCH(bool, fileHasCachedAt);
        QFETCH(QStringList, expectedLog);
        QFETCH(int, expectedVersion);
        QFETCH(QStringList, expectedIndexes);
        QFETCH(bool, expectedCachedAt);
        QFETCH(QVariant, expectedRowCachedAt);

        // For written files the folder is made first, since writeOldFile does not make it; with no
        // file the helper must make folder and file itself.
        if (fileVersion > 0) {
            QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
            writeOldFile(m_path, fileVersion, fileHasCachedAt);
        }
        auto helper = DatabaseHelper::create(m_path);
        runTask(helper->open());
        // The opening line comes first in every row, followed by exactly this row's migration
        // lines and nothing else.
        QCOMPARE(takeLog(), QStringList{openingLine(m_path)} + expectedLog);

        const FileState state = readState(*helper);
        QCOMPARE(state.userVersion, expectedVersion);
        QCOMPARE(state.tables, allTables);
        QCOMPARE(state.indexes, expectedIndexes);
        QCOMPARE(state.dashboardHasCachedAt, expectedCachedAt);
        // cached_at is compared as a number only when a row is expected to hold it.
        QCOMPARE(state.dashboardRowCachedAt.isValid(), expectedRowCachedAt.isValid());
        if (expectedRowCachedAt.isValid())
            QCOMPARE(state.dashboardRowCachedAt.toLongLong(), expectedRowCachedAt.toLongLong());
        // Every row, whether new, migrated or relabelled, ends with WAL journaling and foreign
        // keys on.
        QCOMPARE(state.journalMode, QStringLiteral("wal"));
        QCOMPARE(state.foreignKeys, 1);
    }

    void invalidateInstallmentsCacheDeletesOnlyItsRow_data()
    {
        QTest::addColumn<QStringList>("keysBefore");
        QTest::addColumn<QStringList>("keysAfter");
        // A second key that must survive; only the installments_cache row goes.
        const QString stats = QStringLiteral("stats_cache_هذا العام_الكل");
        QTest::newRow("empty table") << QStringList{} << QStringList{};
        QTest::newRow("holding the row") << QStringList{QStringLiteral("installments_cache"), stats}
                                         << QStringList{stats};
    }

    void invalidateInstallmentsCacheDeletesOnlyItsRow()
    {
        QFETCH(QStringList, keysBefore);
        QFETCH(QStringList, keysAfter);

        auto helper = DatabaseHelper::create(m_path);
        // No explicit open() comes first, so the transaction opens and creates the file itself.
        runTask(helper->transaction([keysBefore](QSqlDatabase& db) {
            QSqlQuery insert = Sql::prepare(
                db, QStringLiteral("INSERT OR REPLACE INTO reports (key, json_data, cached_at) VALUES (?, '{}', 1)"));
            for (const QString& key : keysBefore)
                Sql::exec(insert, {key});
        }));
        // Drops the opening and creation lines from the setup, leaving only the invalidation's own
        // line to check.
        takeLog();

        runTask(helper->invalidateInstallmentsCache());
        QCOMPARE(reportKeys(*helper), keysAfter);
        // The line is logged even when the table held no row to delete.
        QCOMPARE(takeLog(), QStringList{invalidatedLine});
    }

    void damagedFileIsReportedAndCanBeMovedAside()
    {
        QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        // 8192 seeded random bytes: not an SQLite file, and the same bytes on every run.
        QByteArray noise(8192, '\0');
        // fillRange writes 8192 / 4 = 2048 quint32 values, exactly filling the buffer.
        QRandomGenerator(42).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        {
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(noise);
        }

        auto helper = DatabaseHelper::create(m_path);
        // Kept in an optional so the checks run outside the catch block.
        std::optional<DatabaseOpenException> error;
        try {
            runTask(helper->open());
        } catch (const DatabaseOpenException& e) {
            error = e;
        }
        QVERIFY(error);
        QCOMPARE(error->filePath, m_path);
        // fileDamaged marks this as a damaged file, as opposed to another kind of failure to open.
        QVERIFY(error->fileDamaged);
        QVERIFY(error->message.contains(m_path));
        QVERIFY(!error->reason.isEmpty());

        // The pinned clock makes the moved file's name predictable: the suffix is that time as
        // yyyyMMdd-HHmmss.
        Clock::setSource([] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)); });
        const auto restore = qScopeGuard([] { Clock::setSource({}); });
        const QString moved = runTask(helper->moveBrokenFileAside());
        QCOMPARE(moved, m_path + QStringLiteral(".broken-20241231-235959"));
        QVERIFY(QFile::exists(moved));
        // The moved file is owner-only as well.
        QVERIFY(!othersMay(moved));
        QVERIFY(!QFile::exists(m_path));

        takeLog();
        // The same helper opens again after the move and creates a fresh file at version 4.
        runTask(helper->open());
        QVERIFY(takeLog().contains(createdLine));
        QCOMPARE(readState(*helper).userVersion, 4);
    }

    // Names and phones stay with this user: the folder, the file and its
    // companions are owner-only, also for a file an older build left open to all.
    void cacheIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("existingFile");
        QTest::newRow("new cache") << false;
        QTest::newRow("file readable by all") << true;
    }
    void cacheIsOwnerOnly()
    {
        QFETCH(bool, existingFile);
        if (existingFile) {
            // A first open makes the cache owner-only; permissions are then widened by hand to
            // imitate a file left open to all.
            runTask(DatabaseHelper::create(m_path)->open());
            QVERIFY(QFile::setPermissions(m_path, QFile::permissions(m_path) | QFile::ReadOther | QFile::ReadGroup));
            QVERIFY(QFile::setPermissions(QFileInfo(m_path).absolutePath(),
                                          QFile::permissions(QFileInfo(m_path).absolutePath()) | QFile::ReadOther
                                              | QFile::ExeOther));
            QVERIFY(othersMay(m_path));
        }
        auto helper = DatabaseHelper::create(m_path);
        // A write makes the helper open the file and, in WAL mode, makes SQLite create the -wal
        // and -shm companions checked below.
        auto write = [](QSqlDatabase& db) {
            Sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO reports (key, json_data) VALUES ('k', '{}')"));
        };
        runTask(helper->run(std::move(write)));
        const QString folder = QFileInfo(m_path).absolutePath();
        for (const QString& path : {folder, m_path, m_path + "-wal", m_path + "-shm"}) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QVERIFY2(!othersMay(path), qPrintable(path));
        }
        // Owner-only must not mean read-only: the owner keeps write access.
        QVERIFY(QFileInfo(m_path).permissions() & QFile::WriteOwner);
    }

    void concurrentFirstOpensShareOneOpening()
    {
        auto helper = DatabaseHelper::create(m_path);
        // All three requests start before any is awaited: two opens and a run that also needs the
        // file open.
        const int version = runTask([&]() -> QCoro::Task<int> {
            auto first = helper->open();
            auto second = helper->open();
            auto third = helper->run([](QSqlDatabase& db) { return DatabaseSchema::userVersion(db); });
            co_await std::move(first);
            co_await std::move(second);
            co_return co_await std::move(third);
        }());
        QCOMPARE(version, 4);
        // Exactly one opening and one creation are logged, so the three requests shared a single
        // opening.
        QCOMPARE(takeLog(), (QStringList{openingLine(m_path), createLine, createdLine}));
    }

    void exceptionsReachTheAwaitingCoroutine()
    {
        auto helper = DatabaseHelper::create(m_path);
        // Awaits the work and returns the CacheException's message, or an empty string if nothing
        // was thrown.
        const auto messageOf = [&](auto work) {
            return runTask([&]() -> QCoro::Task<QString> {
                try {
                    co_await helper->run(work);
                } catch (const CacheException& e) {
                    co_return e.message;
                }
                co_return QString();
            }());
        };

        // A failing statement reaches the caller as a CacheException whose message carries the
        // driver's text, which names the table.
        const QString sqlError = messageOf(
            [](QSqlDatabase& db) { Sql::exec(db, QStringLiteral("SELECT * FROM missing_table")); });
        QVERIFY2(sqlError.contains(QStringLiteral("missing_table")), qPrintable(sqlError));

        // An exception thrown inside the work reaches the awaiting coroutine with its message
        // unchanged.
        const QString thrown = messageOf([](QSqlDatabase&) -> int { throw CacheException(QStringLiteral("لا شيء")); });
        QCOMPARE(thrown, QStringLiteral("لا شيء"));
    }

    void transactionCommitsOrRollsBack()
    {
        auto helper = DatabaseHelper::create(m_path);
        const auto insert = [](const QString& key) {
            return [key](QSqlDatabase& db) {
                Sql::exec(db, QStringLiteral("INSERT INTO reports (key, json_data) VALUES (?, '{}')"), {key});
            };
        };

        // The failure must come out as a CacheException and leave no row behind, not even the
        // first insert.
        QVERIFY_THROWS_EXCEPTION(CacheException, runTask(helper->transaction([&](QSqlDatabase& db) {
            insert(QStringLiteral("kept out"))(db);
            insert(QStringLiteral("kept out"))(db); // duplicate key: the whole transaction goes
        })));
        QCOMPARE(reportKeys(*helper), QStringList{});

        // The lambda's return value is passed back as the awaited result of the transaction.
        const int written = runTask(helper->transaction([&](QSqlDatabase& db) {
            insert(QStringLiteral("a"))(db);
            insert(QStringLiteral("b"))(db);
            return 2;
        }));
        QCOMPARE(written, 2);
        QCOMPARE(reportKeys(*helper), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void instanceIsOneObjectOnTheDefaultFile()
    {
        // instance() hands out one shared helper, on the default path ending in the versioned file
        // name.
        QCOMPARE(DatabaseHelper::instance(), DatabaseHelper::instance());
        QCOMPARE(DatabaseHelper::instance()->filePath(), DatabaseHelper::defaultFilePath());
        QVERIFY(DatabaseHelper::defaultFilePath().endsWith(QStringLiteral("/vestra_school_v4.db")));
    }
};

// Nothing here needs widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDatabaseHelper)
#include "test_database_helper.moc"
