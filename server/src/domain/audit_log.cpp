#include "domain/audit_log.h"

namespace vestra {

void recordAudit(Connection& db, const Actor& actor, const std::string& at, const std::string& action,
                 const std::string& entity, const std::string& entityId, const nlohmann::ordered_json& before,
                 const nlohmann::ordered_json& after)
{
    auto text = [](const nlohmann::ordered_json& value) -> std::optional<std::string> {
        if (value.is_null())
            return std::nullopt;
        return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    std::optional<std::int64_t> userId;
    if (actor.userId != 0)
        userId = actor.userId;
    db.prepare("INSERT INTO audit_log (at, user_id, username, action, entity, entity_id, before_json, after_json) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(at, userId, actor.username, action, entity, entityId, text(before), text(after))
        .run();
}

} // namespace vestra
