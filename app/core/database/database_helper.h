#pragma once

#include "core/database/sql.h"
#include "core/error/exceptions.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSqlDatabase>
#include <QThread>

#include <memory>
#include <optional>
#include <type_traits>

// The cache file could not be opened, configured or brought to the current
// schema. Start-up shows it; when `fileDamaged` the file can be moved aside
// with DatabaseHelper::moveBrokenFileAside() and a fresh cache started.
class DatabaseOpenException : public CacheException {
public:
    DatabaseOpenException(QString filePath, QString reason, bool fileDamaged, bool folderMissing = false);
    const char* what() const noexcept override { return m_what.constData(); }

    QString filePath;   // the file that failed
    QString reason;     // the driver's error text (English, for the log)
    bool fileDamaged;   // not a database or corrupt (as opposed to e.g. no access)
    bool folderMissing; // its folder does not exist and cannot be made

private:
    QByteArray m_what;
};

// What run() hands back for a piece of work.
template <class F>
using DbResultOf = std::decay_t<std::invoke_result_t<F&, QSqlDatabase&>>;

// Owner of the local cache database: one file, one connection, one thread.
//
// Every statement runs on the dedicated database thread; callers on the UI
// thread co_await the outcome, never block on it:
//
//   auto read = [stageId](QSqlDatabase& db) {
//       QSqlQuery query = Sql::exec(db, "SELECT CAST(json_data AS BLOB) FROM students WHERE stage_id = ?",
//                                   {stageId});
//       QList<QByteArray> rows;
//       while (query.next()) rows << query.value(0).toByteArray();
//       return rows;
//   };
//   const QList<QByteArray> rows = co_await db->run(std::move(read));
//
// The work's return value, or the exception it throws, comes back to the
// awaiting coroutine. Use it from the UI thread only. Reading JSON as a
// BLOB into QByteArray is about twice as fast as QString; decode the rows on
// a worker, not here and not on the UI thread.
//
// The work is named before the co_await on purpose: g++ 12 destroys a lambda
// with by-value captures twice when it is written inside a co_await
// expression (heap corruption).
class DatabaseHelper : public std::enable_shared_from_this<DatabaseHelper> {
public:
    static inline const QString fileName = QStringLiteral("vestra_school_v4.db");

    // The one process-wide helper on the default file (the service registry
    // hands out this same object).
    static std::shared_ptr<DatabaseHelper> instance();

    // A helper on any file (tests); nothing is opened until first use.
    static std::shared_ptr<DatabaseHelper> create(const QString& filePath);

    // fileName in the application's data folder.
    static QString defaultFilePath();

    ~DatabaseHelper();
    Q_DISABLE_COPY_MOVE(DatabaseHelper)

    QString filePath() const { return m_filePath; }

    // The open database: the first use opens, configures and migrates the file
    // (throws DatabaseOpenException on failure, and the next use tries again);
    // later uses return at once; concurrent first uses share one opening.
    QCoro::Task<> open();
    QCoro::Task<> database() { return open(); }

    // Runs work(QSqlDatabase&) on the database thread, after opening.
    template <class F>
    QCoro::Task<DbResultOf<F>> run(F work);

    // run() inside BEGIN / COMMIT; an exception rolls the work back and is
    // passed on.
    template <class F>
    QCoro::Task<DbResultOf<F>> transaction(F work);

    // Tests only: the `n`-th statement run from now on (1: the next one) fails
    // as a real SQLite failure would; 0 switches this off. See Sql::failStatement.
    static void failStatement(int n) { Sql::failStatement(n); }

    // Forgets the cached installments list (after a recorded payment).
    QCoro::Task<> invalidateInstallmentsCache();

    // Closes the file and renames it, with its -wal / -shm / -journal
    // companions, to "<file>.broken-<yyyyMMdd-HHmmss>", so that the next
    // open() starts a fresh cache. Returns the new name of the file (empty
    // when there was no file). For start-up after open() failed.
    QCoro::Task<QString> moveBrokenFileAside();

private:
    explicit DatabaseHelper(QString filePath);

    // Queues `job` on the database thread; the future carries its outcome.
    template <class R, class Job>
    QFuture<R> _post(Job job);

    void _openOnThread();
    QString _moveAsideOnThread();
    void _shutdown();
    static void _shutdownProcessInstance();

    const QString m_filePath;
    const QString m_connectionName;
    QThread m_thread;
    std::unique_ptr<QObject> m_threadContext; // lives in m_thread; target of queued jobs
    QSqlDatabase m_db;                        // touched on the database thread only

    // UI-thread state of the opening.
    bool m_opened = false;
    std::shared_ptr<QFuture<void>> m_opening;
};

template <class R, class Job>
QFuture<R> DatabaseHelper::_post(Job job)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    auto pending = std::make_shared<std::optional<Job>>(std::move(job));
    QMetaObject::invokeMethod(
        m_threadContext.get(),
        [promise, pending] {
            try {
                if constexpr (std::is_void_v<R>)
                    (**pending)();
                else
                    promise->addResult((**pending)());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            // Drop the work (and whatever it captured) before the waiter
            // resumes, so nothing it owns is released on this thread later.
            pending->reset();
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

template <class F>
QCoro::Task<DbResultOf<F>> DatabaseHelper::run(F work)
{
    using R = DbResultOf<F>;
    // Keeps the helper and its thread alive until the outcome is back.
    const auto self = shared_from_this();
    co_await open();
    // Named, not a temporary inside co_await: g++ 12 destroys such a lambda twice.
    auto job = [this, work = std::move(work)]() mutable -> R { return work(m_db); };
    co_return co_await _post<R>(std::move(job));
}

template <class F>
QCoro::Task<DbResultOf<F>> DatabaseHelper::transaction(F work)
{
    using R = DbResultOf<F>;
    return run([work = std::move(work)](QSqlDatabase& db) mutable -> R {
        SqlTransaction transaction(db);
        if constexpr (std::is_void_v<R>) {
            work(db);
            transaction.commit();
        } else {
            R result = work(db);
            transaction.commit();
            return result;
        }
    });
}
