#pragma once

#include "core/error/exceptions.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

// Small helpers for statements on the cache connection. They run on the
// database thread only (inside DatabaseHelper::run) and throw SqlException
// instead of returning error flags, so feature code reads straight down.

// A statement failed; `message` holds the driver's error text.
class SqlException : public CacheException {
public:
    explicit SqlException(const QSqlError& error);
    const char* what() const noexcept override { return m_what.constData(); }

    QSqlError error;

    // SQLite says the file is damaged or is not a database at all.
    bool fileDamaged() const;

private:
    QByteArray m_what;
};

namespace Sql {

// Prepares `sql` (with `?` placeholders) as a forward-only query.
QSqlQuery prepare(const QSqlDatabase& db, const QString& sql);

// Binds `args` to the placeholders in order and executes; a prepared query can
// be executed again and again with new arguments (batches).
void exec(QSqlQuery& query, const QVariantList& args = {});

// Prepare and execute in one step; read the rows from the returned query.
QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});

// Tests only: the `n`-th statement executed through exec() from now on
// (1: the next one) fails as a failing disk would (SQLITE_IOERR) instead of
// running; 0 switches this off. Every write path can so be tried against a
// cache that fails at each of its steps.
void failStatement(int n);

} // namespace Sql

// BEGIN in the constructor, COMMIT by commit(), ROLLBACK when destroyed
// without a commit (an exception left the block).
class SqlTransaction {
public:
    enum class Mode { Deferred, Immediate, Exclusive };

    explicit SqlTransaction(const QSqlDatabase& db, Mode mode = Mode::Deferred);
    ~SqlTransaction();
    Q_DISABLE_COPY_MOVE(SqlTransaction)

    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = true;
};
