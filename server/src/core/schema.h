#pragma once

#include "core/database.h"

namespace vestra {

inline constexpr int kSchemaVersion = 3;

// Creates or upgrades the tables and fills the fixed reference lists
// (educational stages and grades). Safe to run on every start.
void migrate(Connection& db);

// The schema version stored in the file (0 for a new file).
int schemaVersion(Connection& db);

} // namespace vestra
