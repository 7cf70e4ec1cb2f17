#pragma once

#include "core/database.h"

namespace vestra {

inline constexpr int kSchemaVersion = 14;

// An account's payment status as SQL over a.net_amount and a.paid_amount:
// "paid" when something is due and nothing remains, "partial" when some but
// not all is paid, otherwise "unpaid".
inline constexpr const char* kAccountStatusSql =
    "(CASE WHEN a.net_amount > 0 AND a.net_amount - a.paid_amount <= 0 THEN 'paid' "
    "WHEN a.paid_amount > 0 AND a.net_amount - a.paid_amount > 0 THEN 'partial' ELSE 'unpaid' END)";

// Creates or upgrades the tables and fills the fixed reference lists
// (educational stages and grades). Safe to run on every start.
void migrate(Connection& db);

// Applies the steps up to `target` only (tests build older files with it).
void migrateTo(Connection& db, int target);

// The schema version stored in the file (0 for a new file).
int schemaVersion(Connection& db);

} // namespace vestra
