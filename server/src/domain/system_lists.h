#pragma once
// The school's lists: stages and grades (fixed), sections and transport
// sectors (kept by the office), and the fixed constants.

#include "core/database.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vestra {

using json = nlohmann::ordered_json;

json stagesJson(Connection& db);
json gradesJson(Connection& db);
json sectionsJson(Connection& db);
json sectorsJson(Connection& db);
// {"academic_statuses": [...], "health_statuses": [...], "installments_options": [...]}
json systemConstantsJson();

bool isAcademicStatus(const std::string& id);
bool isHealthStatus(const std::string& id);
bool isInstallmentsOption(std::int64_t id);

} // namespace vestra
