#include "core/database/database_schema.h"

#include "core/database/sql.h"
#include "core/utils/logging.h"
#include "core/utils/search_text.h"

#include "common/search_text.h"

#include <QSqlDriver>
#include <QStringList>

#include <sqlite3.h>

namespace DatabaseSchema {
namespace {

// Built once on the first call; the tables come before the indexes on them, and payments and
// financial_accounts rows are deleted with their student through the cascades.
const QStringList& createStatements()
{
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE students ("
                       "id TEXT PRIMARY KEY, "
                       "full_name TEXT, "
                       "stage_id INTEGER, "
                       "created_at TEXT NOT NULL, "
                       "json_data TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE payments ("
                       "id TEXT PRIMARY KEY, "
                       "student_id TEXT NOT NULL, "
                       "financial_account_id TEXT, "
                       "payment_date TEXT NOT NULL, "
                       "deleted_at TEXT, "
                       "json_data TEXT NOT NULL, "
                       "FOREIGN KEY (student_id) REFERENCES students(id) ON DELETE CASCADE)"),
        QStringLiteral("CREATE TABLE financial_accounts ("
                       "id TEXT PRIMARY KEY, "
                       "student_id TEXT NOT NULL UNIQUE, "
                       "json_data TEXT NOT NULL, "
                       "FOREIGN KEY (student_id) REFERENCES students(id) ON DELETE CASCADE)"),
        QStringLiteral("CREATE TABLE dashboard_stats ("
                       "key TEXT PRIMARY KEY, "
                       "json_data TEXT NOT NULL, "
                       "cached_at INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE reports ("
                       "key TEXT PRIMARY KEY, "
                       "json_data TEXT NOT NULL, "
                       "cached_at INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX idx_students_full_name ON students(full_name)"),
        QStringLiteral("CREATE INDEX idx_students_stage_id  ON students(stage_id)"),
        QStringLiteral("CREATE INDEX idx_payments_student   ON payments(student_id)"),
    };
    return statements;
}

// Runs inside prepare's transaction, so a failure partway through leaves no partial schema.
void createSchema(const QSqlDatabase& db)
{
    qCDebug(lcDb).noquote() << QStringLiteral("🗄️ [DB] Creating schema v%1…").arg(version);
    for (const QString& statement : createStatements())
        Sql::exec(db, statement);
    qCDebug(lcDb).noquote() << QStringLiteral("✅ [DB] Schema created successfully");
}

// Each step is guarded by from < N: a version 1 file runs all three steps in order, a version 3
// file only the last.
void migrate(const QSqlDatabase& db, int from)
{
    qCDebug(lcDb).noquote() << QStringLiteral("🗄️ [DB] Upgrading from v%1 to v%2…").arg(from).arg(version);
    // Versions 2 and 3 changed no tables; the steps stay visible in the log.
    if (from < 2)
        qCDebug(lcDb).noquote() << QStringLiteral("🗄️ [DB] Migration v1 → v2 applied");
    if (from < 3)
        qCDebug(lcDb).noquote() << QStringLiteral("🗄️ [DB] Migration v2 → v3 applied");
    if (from < 4) {
        // Some version 3 files already have the column; the failing ALTER is harmless.
        QSqlQuery alter(db);
        // A bare QSqlQuery instead of Sql::exec, so a failure here does not throw and abort the
        // upgrade.
        alter.exec(QStringLiteral("ALTER TABLE dashboard_stats ADD COLUMN cached_at INTEGER NOT NULL DEFAULT 0"));
        qCDebug(lcDb).noquote() << QStringLiteral("🗄️ [DB] Migration v3 → v4 applied");
    }
}

// search_text(x): the name-search normalisation, NULL for NULL.
void searchTextFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    // A NULL argument yields NULL, so search_text(column) matches nothing for NULL names.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    // The byte count is read after the text call, so it counts the UTF-8 form just produced; a
    // null pointer with a non-NULL type is folded as empty text.
    const int size = sqlite3_value_bytes(args[0]);
    const std::string folded = vestra::normalizeSearchText(std::string_view(text ? text : "", text ? size : 0));
    // SQLITE_TRANSIENT makes SQLite copy the result, because folded is destroyed when the function
    // returns.
    sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

// Registers search_text() on the driver's connection. Without it the cache
// still opens; a search of the cache then fails and says so.
void registerSearchText(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // The driver hands out its handle as a QVariant holding sqlite3*; the type-name check turns
    // away other drivers before the cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        qCWarning(lcDb).noquote() << "⚠️ [DB] search_text not registered: not an SQLite connection";
        return;
    }
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    // DETERMINISTIC lets SQLite reuse results and use the function in indexes; INNOCUOUS allows
    // its use in schema objects such as views and triggers.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (!connection || sqlite3_create_function_v2(connection, SearchText::sqlFunctionName, 1, flags, nullptr,
                                                  searchTextFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        qCWarning(lcDb).noquote() << "⚠️ [DB] search_text not registered";
}

} // namespace

void configure(const QSqlDatabase& db)
{
    registerSearchText(db);
    Sql::exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    // journal_mode answers with the mode now in force, so read it as a query.
    QSqlQuery journal = Sql::exec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    // Only steps over the reply row; the returned mode is not compared.
    journal.next();
}

int userVersion(const QSqlDatabase& db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

void prepare(const QSqlDatabase& db)
{
    const int current = userVersion(db);
    // The usual case on every start returns here, before any lock is taken.
    if (current == version)
        return;
    // EXCLUSIVE takes the write lock at once, so no other connection reads a half-built schema.
    SqlTransaction transaction(db, SqlTransaction::Mode::Exclusive);
    if (current == 0)
        createSchema(db);
    else if (current > 0 && current < version)
        migrate(db, current);
    // A file marked newer (or with a nonsense version) keeps its tables
    // untouched; it is only relabelled as version 4.
    Sql::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
    // Without this commit the transaction's destructor rolls back, so the version number is never
    // written without its tables.
    transaction.commit();
}

} // namespace DatabaseSchema
