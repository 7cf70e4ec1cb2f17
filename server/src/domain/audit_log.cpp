#include "domain/audit_log.h"

namespace vestra {

namespace {

// The student a row concerns: the student itself, or the owner of a
// payment's account. Kept with the row so the trail is searched by name.
std::optional<std::string> subjectStudent(Connection& db, const std::string& entity, const std::string& entityId)
{
    if (entity == "student")
        return entityId;
    if (entity != "payment")
        return std::nullopt;
    auto q = db.prepare("SELECT a.student_id FROM payments p JOIN financial_accounts a ON a.id = p.financial_account_id "
                        "WHERE p.id = ?");
    q.bindAll(entityId);
    if (!q.step())
        return std::nullopt;
    return q.text(0);
}

// A payment's receipt number as it is after the change (before it, for a
// row with nothing after).
std::optional<std::string> receiptOf(const nlohmann::ordered_json& before, const nlohmann::ordered_json& after)
{
    for (const auto* side : {&after, &before})
        if (side->is_object() && side->contains("receipt_number") && (*side)["receipt_number"].is_string())
            return (*side)["receipt_number"].get<std::string>();
    return std::nullopt;
}

} // namespace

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
    std::optional<std::string> receipt;
    if (entity == "payment")
        receipt = receiptOf(before, after);
    std::optional<std::string> student = subjectStudent(db, entity, entityId);
    db.prepare("INSERT INTO audit_log (at, user_id, username, action, entity, entity_id, before_json, after_json, "
               "student_id, receipt_number) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(at, userId, actor.username, action, entity, entityId, text(before), text(after), student, receipt)
        .run();
}

} // namespace vestra
