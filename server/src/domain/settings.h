#pragma once
// School settings kept in the database: the late-payer conditions and the
// start of the school year.

#include "core/database.h"
#include "core/money.h"

#include <string>

namespace vestra {

struct LateRule {
    long daysThreshold = 90;
    Cents maxPaid = 2'000'000 * 100LL;
    std::string schoolYearStart = "2026-09-01";
};

inline constexpr long kMaxLateDays = 3650;

LateRule loadLateRule(Connection& db);
void saveLateRule(Connection& db, const LateRule& rule);

std::optional<std::string> readSetting(Connection& db, const std::string& key);
void writeSetting(Connection& db, const std::string& key, const std::string& value);

} // namespace vestra
