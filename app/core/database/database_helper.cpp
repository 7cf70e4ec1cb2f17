/*
 * Runs the local SQLite cache on its own thread for each helper: the constructor starts the
 * thread, open() posts the opening there once and lets concurrent callers await one shared future,
 * and _shutdown() queues the close behind any pending work before joining the thread. instance()
 * makes the process-wide helper lazily and registers a post routine that closes it. The opening
 * makes the folder and file owner-only before SQLite touches them, then configures and migrates
 * the file. An SqlException on the way becomes a DatabaseOpenException that says whether the file
 * is damaged. moveBrokenFileAside() clears the opening state, so the next open() starts over on a
 * fresh file.
 */
#include "core/database/database_helper.h"

#include "core/database/database_schema.h"
#include "core/utils/clock.h"
#include "core/utils/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>

namespace {

// Qt registers connections by name for the whole process, so each helper needs its own name; the
// atomic counter gives vestra_cache_0 to the first helper and vestra_cache_1 to the second, even
// when they are made on different threads.
QString nextConnectionName()
{
    static std::atomic<int> counter = 0;
    return QStringLiteral("vestra_cache_%1").arg(counter++);
}

// The pointer is a function-local static, so _shutdownProcessInstance can reach it and find it
// empty without creating a helper.
std::shared_ptr<DatabaseHelper>& processInstance()
{
    static std::shared_ptr<DatabaseHelper> helper;
    return helper;
}

// SQLite's companion files of a database file.
const QStringList companionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                       QStringLiteral("-journal")};

// The cache holds students' names and parents' phones: only this user may
// read it. The folder is ours alone (0700); the file and its companions are
// 0600 (SQLite gives the -wal / -shm files the database file's mode).
constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// A missing file is skipped without a message; a failure to change the mode is only logged, so the
// opening goes on.
void restrictToOwner(const QString& filePath)
{
    if (QFile::exists(filePath) && !QFile::setPermissions(filePath, ownerOnlyFile))
        qCWarning(lcDb).noquote() << QStringLiteral("⚠️ [DB] Cannot restrict access to ") + filePath;
}

} // namespace

// Members are initialised in declaration order with m_what last, so it reads this->filePath and
// this->reason; the parameters of the same names have already been moved from.
DatabaseOpenException::DatabaseOpenException(QString filePath, QString reason, bool fileDamaged,
                                             bool folderMissing)
    : CacheException(QStringLiteral("تعذر فتح قاعدة البيانات المحلية: %1").arg(filePath))
    , filePath(std::move(filePath))
    , reason(std::move(reason))
    , fileDamaged(fileDamaged)
    , folderMissing(folderMissing)
    , m_what(QStringLiteral("cannot open the local database %1: %2").arg(this->filePath, this->reason).toUtf8())
{
}

std::shared_ptr<DatabaseHelper> DatabaseHelper::instance()
{
    auto& helper = processInstance();
    if (!helper) {
        helper = create(defaultFilePath());
        // Close the file while Qt's SQL layer still exists; static
        // destruction comes too late for that.
        qAddPostRoutine(&DatabaseHelper::_shutdownProcessInstance);
    }
    return helper;
}

std::shared_ptr<DatabaseHelper> DatabaseHelper::create(const QString& filePath)
{
    return std::shared_ptr<DatabaseHelper>(new DatabaseHelper(filePath));
}

QString DatabaseHelper::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(fileName);
}

// The thread starts at once but no connection exists until open(); m_threadContext is moved to the
// thread, so lambdas queued on it run there.
DatabaseHelper::DatabaseHelper(QString filePath)
    : m_filePath(std::move(filePath)), m_connectionName(nextConnectionName()),
      m_threadContext(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("vestra-db"));
    m_threadContext->moveToThread(&m_thread);
    m_thread.start();
}

DatabaseHelper::~DatabaseHelper()
{
    _shutdown();
}

void DatabaseHelper::_shutdown()
{
    // Returns at once when the thread never ran or has already quit, so the destructor after
    // _shutdownProcessInstance does nothing twice.
    if (!m_thread.isRunning())
        return;
    // Queued behind any work still waiting, so that work finishes first.
    QMetaObject::invokeMethod(
        m_threadContext.get(),
        [this] {
            m_db.close();
            // The handle is dropped before removeDatabase, which otherwise finds the connection
            // still in use.
            m_db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // Blocks the caller until the queued close has run and the thread's event loop has quit.
    m_thread.wait();
}

void DatabaseHelper::_shutdownProcessInstance()
{
    if (auto& helper = processInstance())
        helper->_shutdown();
}

QCoro::Task<> DatabaseHelper::open()
{
    if (m_opened)
        co_return;
    // Keeps the helper alive while this coroutine is suspended.
    const auto self = shared_from_this();
    // A caller arriving while an opening is still pending reuses m_opening, so the file is opened
    // once.
    if (!m_opening)
        m_opening = std::make_shared<QFuture<void>>(_post<void>([this] { _openOnThread(); }));
    // A local copy, so a reset of m_opening during the await (by moveBrokenFileAside or another
    // failed caller) does not free the future being awaited.
    const auto opening = m_opening;
    try {
        co_await *opening;
    } catch (...) {
        // Let the next use try again (for example after moveBrokenFileAside).
        if (m_opening == opening)
            m_opening.reset();
        throw;
    }
    m_opened = true;
}

void DatabaseHelper::_openOnThread()
{
    // Runs on the database thread; an already open connection makes a repeated post do nothing.
    if (m_db.isOpen())
        return;
    qCDebug(lcDb).noquote() << QStringLiteral("🗄️ [DB] Opening database at ") + m_filePath;
    // The connection is added once per helper and reused after a close, for example after a move
    // aside.
    if (!m_db.isValid())
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_filePath);
    try {
        const QString folder = QFileInfo(m_filePath).absolutePath();
        if (!QDir().mkpath(folder))
            throw DatabaseOpenException(m_filePath, QStringLiteral("cannot create the folder"), false, true);
        QFile::setPermissions(folder, ownerOnlyFolder);
        if (!QFile::exists(m_filePath)) {
            // Created empty and owner-only before SQLite writes a byte to it.
            QFile created(m_filePath);
            if (created.open(QIODevice::WriteOnly))
                created.close();
        }
        restrictToOwner(m_filePath);
        for (const QString& suffix : companionSuffixes)
            restrictToOwner(m_filePath + suffix);
        if (!m_db.open())
            throw SqlException(m_db.lastError());
        DatabaseSchema::configure(m_db);
        DatabaseSchema::prepare(m_db);
    } catch (const SqlException& error) {
        m_db.close();
        throw DatabaseOpenException(m_filePath, error.error.text(), error.fileDamaged());
    } catch (...) {
        m_db.close();
        throw;
    }
}

QCoro::Task<> DatabaseHelper::invalidateInstallmentsCache()
{
    auto remove = [](QSqlDatabase& db) {
        // Removes the single row under the installments_cache key; when there is no such row
        // nothing happens and no error is raised.
        Sql::exec(db, QStringLiteral("DELETE FROM reports WHERE key = ?"), {QStringLiteral("installments_cache")});
    };
    co_await run(std::move(remove));
    qCDebug(lcDb).noquote() << QStringLiteral("🗑️ [DB] Installments cache invalidated");
}

QCoro::Task<QString> DatabaseHelper::moveBrokenFileAside()
{
    const auto self = shared_from_this();
    // Cleared before the post, so an open() called while the move waits posts a new opening; jobs
    // run in order, so that opening comes after the move.
    m_opened = false;
    m_opening.reset();
    auto move = [this] {
        m_db.close();
        return _moveAsideOnThread();
    };
    const QString target = co_await _post<QString>(std::move(move));
    m_opened = false;
    co_return target;
}

QString DatabaseHelper::_moveAsideOnThread()
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_filePath + QStringLiteral(".broken-") + stamp;
    for (int n = 1; QFile::exists(target); ++n)
        target = m_filePath + QStringLiteral(".broken-%1-%2").arg(stamp).arg(n);

    // Without a file the empty string tells the caller that nothing was moved, and the name found
    // above is dropped.
    if (!QFile::exists(m_filePath))
        return {};
    if (!QFile::rename(m_filePath, target))
        throw CacheException(QStringLiteral("تعذر نقل ملف قاعدة البيانات التالف: %1").arg(m_filePath));
    restrictToOwner(target);
    // The companions belong to the moved file; left behind, SQLite would
    // take them for the new file's journal.
    for (const QString& suffix : companionSuffixes) {
        // A companion that cannot be renamed is deleted rather than left next to the new file.
        if (QFile::exists(m_filePath + suffix) && !QFile::rename(m_filePath + suffix, target + suffix))
            QFile::remove(m_filePath + suffix);
        restrictToOwner(target + suffix);
    }
    qCWarning(lcDb).noquote() << QStringLiteral("⚠️ [DB] Damaged database moved to ") + target;
    return target;
}
