#pragma once
// The audit trail as an admin reads it: who did what and when, newest
// first, a page at a time, filtered by entity, user, days and a search by
// student name or receipt number. Each row carries a stable machine
// `action` and, for money, the amounts before and after as numbers.

#include "core/database.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vestra {

using json = nlohmann::ordered_json;

// The entity types the writes record.
inline constexpr std::array<std::string_view, 9> kAuditEntities = {
    "student", "payment", "settings", "section", "transportation_sector", "user", "device", "token", "demo"};

inline bool knownAuditEntity(std::string_view entity)
{
    for (auto known : kAuditEntities)
        if (known == entity)
            return true;
    return false;
}

struct AuditQuery {
    std::optional<std::string> entity; // one of kAuditEntities
    std::optional<std::int64_t> userId;
    std::optional<std::string> from;   // "YYYY-MM-DD", UTC, included
    std::optional<std::string> to;
    std::optional<std::string> text;   // a receipt number or words of a student's name
    std::int64_t page = 1;
    std::int64_t perPage = 20;
};

struct AuditPage {
    json rows = json::array();
    std::int64_t total = 0; // rows matching the filters, over every page
};

// The stable machine name of what a row records ("payment_correction",
// "registration", ...), from the stored action and entity.
std::string auditAction(const std::string& action, const std::string& entity);

// Throws InputError 422 for a user that does not exist.
AuditPage auditTrail(Connection& db, const AuditQuery& query);

} // namespace vestra
