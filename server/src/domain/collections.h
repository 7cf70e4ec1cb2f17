#pragma once
// The day's collections: the payments recorded in a range of days (not
// voided), a page of them in the order they were recorded, the voids made
// in the range apart, and totals per day, per recorder, per stage and over
// the whole filtered range. Totals come from the kept per-day figures
// (schema "payment days"), rows from the recording-time indexes.

#include "core/database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vestra {

using json = nlohmann::ordered_json;

// The longest range of days one report covers (a school year and more).
inline constexpr long kMaxCollectionDays = 400;

struct CollectionsQuery {
    std::string from; // "YYYY-MM-DD", both days included, UTC
    std::string to;
    std::optional<std::int64_t> userId; // who recorded the payments
    std::optional<std::int64_t> stageId;
    std::int64_t page = 1;
    std::int64_t perPage = 20;
};

// {"data": [rows], "voids": [...], "totals": {...}, "filters": {...},
// "meta": {...}} (docs/SERVER.md). Throws InputError 422 for a user or a
// stage that does not exist.
json collectionsJson(Connection& db, const CollectionsQuery& query);

} // namespace vestra
