#pragma once
// SQL over the sections of the grades (kept by the office).

#include "core/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vestra {

struct SectionRow {
    std::int64_t id = 0;
    std::string name;
    std::int64_t gradeId = 0;
    std::int64_t capacity = 0;
};

// A section with its grade, as the sections list shows it.
struct SectionListing {
    SectionRow section;
    std::string gradeName;
    std::int64_t stageId = 0;
};

class SectionRepository {
public:
    explicit SectionRepository(Connection& db) : db_(db) {}

    // By grade, then name.
    std::vector<SectionListing> all();
    std::optional<SectionRow> find(std::int64_t id);
    bool nameTaken(std::int64_t gradeId, const std::string& name);
    // Returns the new id.
    std::int64_t insert(const std::string& name, std::int64_t gradeId, std::int64_t capacity, const std::string& now);
    // Students not deleted in the section.
    std::int64_t studentCount(std::int64_t id);
    // Deleted students keep the section's name and lose the link.
    void remove(std::int64_t id);

private:
    Connection& db_;
};

} // namespace vestra
