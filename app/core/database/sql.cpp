/*
 * Wraps QSqlQuery so that every failed prepare or exec throws SqlException, and adds a test hook
 * that counts statements down to one that fails with SQLite's I/O error code. SqlTransaction
 * issues BEGIN in its constructor and ROLLBACK in its destructor unless commit() has run.
 */
#include "core/database/sql.h"

#include "core/utils/logging.h"

#include <atomic>

namespace {

// SQLite's primary result codes SQLITE_CORRUPT and SQLITE_NOTADB.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Statements left until the one that fails on purpose; 0: none fails.
std::atomic<int> statementsUntilFailure = 0;

// True for the statement chosen by failStatement() (counted once each).
bool failsOnPurpose()
{
    int left = statementsUntilFailure.load();
    // The compare-exchange lowers the count only while it is positive, so concurrent statements
    // each take one step. With failStatement(2), the first call turns 2 into 1 and returns false,
    // the second turns 1 into 0 and returns true, and later calls see 0.
    while (left > 0 && !statementsUntilFailure.compare_exchange_weak(left, left - 1)) {
    }
    return left == 1;
}

} // namespace

SqlException::SqlException(const QSqlError& error)
    : CacheException(error.text()), error(error), m_what(error.text().toUtf8())
{
}

bool SqlException::fileDamaged() const
{
    bool ok = false;
    // The low byte is the primary result code, also for extended codes.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

namespace Sql {

QSqlQuery prepare(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw SqlException(query.lastError());
    return query;
}

void failStatement(int n)
{
    statementsUntilFailure = qMax(0, n);
}

void exec(QSqlQuery& query, const QVariantList& args)
{
    for (qsizetype i = 0; i < args.size(); ++i)
        query.bindValue(int(i), args[i]);
    // Checked after binding and before the real exec, so the chosen statement never reaches the
    // database.
    if (failsOnPurpose())
        throw SqlException(QSqlError(QStringLiteral("disk I/O error"), QStringLiteral("statement failed on purpose (test)"),
                                     QSqlError::StatementError, QStringLiteral("10")));
    if (!query.exec())
        throw SqlException(query.lastError());
}

QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery query = prepare(db, sql);
    exec(query, args);
    return query;
}

} // namespace Sql

SqlTransaction::SqlTransaction(const QSqlDatabase& db, Mode mode) : m_db(db)
{
    switch (mode) {
    case Mode::Deferred: Sql::exec(m_db, QStringLiteral("BEGIN")); break;
    case Mode::Immediate: Sql::exec(m_db, QStringLiteral("BEGIN IMMEDIATE")); break;
    case Mode::Exclusive: Sql::exec(m_db, QStringLiteral("BEGIN EXCLUSIVE")); break;
    }
}

SqlTransaction::~SqlTransaction()
{
    if (!m_open)
        return;
    // A bare QSqlQuery, so a failed rollback is only logged and never throws from a destructor.
    QSqlQuery rollback(m_db);
    if (!rollback.exec(QStringLiteral("ROLLBACK")))
        qCWarning(lcDb).noquote() << "⚠️ [DB] Rollback failed:" << rollback.lastError().text();
}

void SqlTransaction::commit()
{
    Sql::exec(m_db, QStringLiteral("COMMIT"));
    // Cleared only after COMMIT succeeds; when COMMIT throws, the destructor still rolls back.
    m_open = false;
}
