/*
 * Reads and writes the transportation_sectors table: listing by id, lookup by id, an exact name
 * check, insertion returning the new id, a count of students not deleted, and removal that unlinks
 * students first.
 */
#include "domain/sector_repository.h"

namespace vestra {

std::vector<SectorRow> SectorRepository::all()
{
    auto q = db_.prepare("SELECT id, name FROM transportation_sectors ORDER BY id");
    std::vector<SectorRow> out;
    while (q.step())
        out.push_back({q.int64(0), q.text(1)});
    return out;
}

std::optional<SectorRow> SectorRepository::find(std::int64_t id)
{
    auto q = db_.prepare("SELECT id, name FROM transportation_sectors WHERE id = ?");
    q.bindAll(id);
    if (!q.step())
        return std::nullopt;
    return SectorRow{q.int64(0), q.text(1)};
}

bool SectorRepository::nameTaken(const std::string& name)
{
    auto q = db_.prepare("SELECT 1 FROM transportation_sectors WHERE name = ?");
    q.bindAll(name);
    // True when any sector already has exactly this name, compared as the database compares text.
    return q.step();
}

std::int64_t SectorRepository::insert(const std::string& name, const std::string& now)
{
    db_.prepare("INSERT INTO transportation_sectors (name, created_at) VALUES (?, ?)").bindAll(name, now).run();
    return db_.lastInsertId();
}

std::int64_t SectorRepository::studentCount(std::int64_t id)
{
    auto q = db_.prepare("SELECT COUNT(*) FROM students WHERE sector_id = ? AND deleted_at IS NULL");
    q.bindAll(id);
    // COUNT(*) yields one row even when no student matches, so an empty sector gives 0.
    q.step();
    return q.int64(0);
}

void SectorRepository::remove(std::int64_t id)
{
    // Students in the sector, deleted ones included, lose sector_id before the sector row is
    // deleted, so none keeps a link to a missing id.
    db_.prepare("UPDATE students SET sector_id = NULL WHERE sector_id = ?").bindAll(id).run();
    db_.prepare("DELETE FROM transportation_sectors WHERE id = ?").bindAll(id).run();
}

} // namespace vestra
