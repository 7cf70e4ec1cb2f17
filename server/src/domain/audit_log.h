#pragma once
// Every write leaves one row: who, when, what, and the entity before and after.

#include "api/app_context.h"

#include <nlohmann/json.hpp>

namespace vestra {

void recordAudit(Connection& db, const Actor& actor, const std::string& at, const std::string& action,
                 const std::string& entity, const std::string& entityId, const nlohmann::ordered_json& before,
                 const nlohmann::ordered_json& after);

} // namespace vestra
