#pragma once
// SQL over the transport sectors (kept by the office).

#include "core/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vestra {

struct SectorRow {
    std::int64_t id = 0;
    std::string name;
};

class SectorRepository {
public:
    explicit SectorRepository(Connection& db) : db_(db) {}

    // By id.
    std::vector<SectorRow> all();
    std::optional<SectorRow> find(std::int64_t id);
    bool nameTaken(const std::string& name);
    // Returns the new id.
    std::int64_t insert(const std::string& name, const std::string& now);
    // Students not deleted in the sector.
    std::int64_t studentCount(std::int64_t id);
    // Deleted students lose the link.
    void remove(std::int64_t id);

private:
    Connection& db_;
};

} // namespace vestra
