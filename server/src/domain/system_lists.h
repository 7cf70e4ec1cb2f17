#pragma once
// The school's lists: stages and grades (fixed), sections and transport
// sectors (kept by the office, behind SectionRepository and
// SectorRepository), and the fixed constants.

#include "core/database.h"
#include "domain/actor.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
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

struct GradeRow {
    std::int64_t id = 0;
    std::string name;
    std::int64_t stageId = 0;
    std::string stageName;
};

std::optional<GradeRow> findGrade(Connection& db, std::int64_t gradeId);
bool stageExists(Connection& db, std::int64_t stageId);

inline constexpr const char* kSectionNotFound = "الشعبة غير موجودة.";
inline constexpr const char* kSectorNotFound = "القطاع غير موجود.";

struct NewSection {
    std::string name;
    std::int64_t gradeId = 0;
    std::int64_t capacity = 30;
};

// Each runs in one transaction with its audit row and returns the stored
// item ({"id", "name", ...}). Throw InputError: 422 for an unknown grade or a
// name already used (in the grade, for sections).
json createSection(Connection& db, const Actor& actor, const std::string& now, const NewSection& section);
json createSector(Connection& db, const Actor& actor, const std::string& now, const std::string& name);

// Throw InputError: 404 for an unknown id, 422 while a student uses the item.
void removeSection(Connection& db, const Actor& actor, const std::string& now, std::int64_t id);
void removeSector(Connection& db, const Actor& actor, const std::string& now, std::int64_t id);

} // namespace vestra
