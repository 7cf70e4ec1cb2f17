#pragma once

#include "core/database.h"

namespace vestra {

inline constexpr int kSchemaVersion = 4;


// Creates or upgrades the tables and fills the fixed reference lists
// (educational stages and grades). Safe to run on every start.
void migrate(Connection& db);

// Applies the steps up to `target` only (tests build older files with it).
void migrateTo(Connection& db, int target);

// The schema version stored in the file (0 for a new file).
int schemaVersion(Connection& db);

} // namespace vestra
