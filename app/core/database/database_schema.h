#pragma once

#include <QSqlDatabase>

// The cache file's layout: connection settings, the current schema and the
// upgrades from older files. Runs on the database thread; throws SqlException.
namespace DatabaseSchema {

// The schema version kept in the file's user version.
inline constexpr int version = 4;

// Settings applied every time the file is opened, before any schema work.
void configure(const QSqlDatabase& db);

// Creates the schema in a new file or upgrades an older one, in one exclusive
// transaction. A file written by a newer program is left as it is.
void prepare(const QSqlDatabase& db);

int userVersion(const QSqlDatabase& db);

} // namespace DatabaseSchema
