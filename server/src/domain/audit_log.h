#pragma once
// Every write leaves one row: who, when, what, and the entity before and
// after; a row about a student or a payment also names the student (and a
// payment's receipt number) so the trail can be searched by them.

#include "core/database.h"
#include "domain/actor.h"

#include <nlohmann/json.hpp>

#include <string>

namespace vestra {

using json = nlohmann::ordered_json;

void recordAudit(Connection& db, const Actor& actor, const std::string& at, const std::string& action,
                 const std::string& entity, const std::string& entityId, const nlohmann::ordered_json& before,
                 const nlohmann::ordered_json& after);

} // namespace vestra
