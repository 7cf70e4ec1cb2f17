#pragma once
// The figures of the dashboard and of the statistics report, computed from
// the current accounts and payments of students not deleted.

#include "core/database.h"
#include "domain/settings.h"

#include <nlohmann/json.hpp>

namespace vestra {

using json = nlohmann::ordered_json;

json dashboardJson(Connection& db, const LateRule& rule, const std::string& today);
// stageId empty: distribution per stage; otherwise per grade of that stage
// (InputError 404 when there is no such stage).
json statisticsJson(Connection& db, const LateRule& rule, const std::string& today,
                    std::optional<std::int64_t> stageId, const std::string& period);

// Levantine month name of month 1..12.
const char* levantineMonth(int month);

} // namespace vestra
