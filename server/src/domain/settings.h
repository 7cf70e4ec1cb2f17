#pragma once
// School settings kept in the database: the late-payer conditions and the
// start of the school year.

#include "core/database.h"
#include "core/money.h"
#include "domain/actor.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vestra {

struct LateRule {
    long daysThreshold = 90;
    Cents maxPaid = 2'000'000 * 100LL;
    std::string schoolYearStart = "2026-09-01";
};

inline constexpr long kMaxLateDays = 3650;

// The largest amount (fees, a payment) the school accepts: a setting, by
// default 100,000,000 pounds.
inline constexpr Cents kDefaultMaxAmount = 100'000'000 * 100LL;
Cents loadMaxAmount(Connection& db);
void saveMaxAmount(Connection& db, Cents maxAmount);

LateRule loadLateRule(Connection& db);
void saveLateRule(Connection& db, const LateRule& rule);

// {"late_days_threshold", "late_max_paid_amount", "school_year_start"}
nlohmann::ordered_json lateRuleJson(const LateRule& rule);

// The late-payer values to change; the others keep theirs.
struct LateRuleChange {
    std::optional<long> daysThreshold;
    std::optional<Cents> maxPaid;
};

// In one transaction with its audit row; returns the rule as it is now.
LateRule changeLateRule(Connection& db, const Actor& actor, const std::string& now, const LateRuleChange& change);

std::optional<std::string> readSetting(Connection& db, const std::string& key);
void writeSetting(Connection& db, const std::string& key, const std::string& value);

} // namespace vestra
