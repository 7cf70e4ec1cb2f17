/*
 * Reads and writes the sections table, where each section belongs to one grade. The listing joins
 * each section to its grade for the grade's name and stage, the count skips students with
 * deleted_at set, and removal unlinks students before deleting the section row.
 */
#include "domain/section_repository.h"

namespace vestra {

std::vector<SectionListing> SectionRepository::all()
{
    // The final s.id keeps the order fixed even when two rows share grade and name.
    auto q = db_.prepare("SELECT s.id, s.name, s.grade_id, s.capacity, g.name, g.stage_id FROM sections s "
                         "JOIN grades g ON g.id = s.grade_id ORDER BY s.grade_id, s.name, s.id");
    std::vector<SectionListing> out;
    while (q.step())
        out.push_back({{q.int64(0), q.text(1), q.int64(2), q.int64(3)}, q.text(4), q.int64(5)});
    return out;
}

std::optional<SectionRow> SectionRepository::find(std::int64_t id)
{
    auto q = db_.prepare("SELECT id, name, grade_id, capacity FROM sections WHERE id = ?");
    q.bindAll(id);
    if (!q.step())
        return std::nullopt;
    return SectionRow{q.int64(0), q.text(1), q.int64(2), q.int64(3)};
}

bool SectionRepository::nameTaken(std::int64_t gradeId, const std::string& name)
{
    auto q = db_.prepare("SELECT 1 FROM sections WHERE grade_id = ? AND name = ?");
    q.bindAll(gradeId, name);
    return q.step();
}

std::int64_t SectionRepository::insert(const std::string& name, std::int64_t gradeId, std::int64_t capacity,
                                       const std::string& now)
{
    db_.prepare("INSERT INTO sections (name, grade_id, capacity, created_at) VALUES (?, ?, ?, ?)")
        .bindAll(name, gradeId, capacity, now)
        .run();
    return db_.lastInsertId();
}

std::int64_t SectionRepository::studentCount(std::int64_t id)
{
    auto q = db_.prepare("SELECT COUNT(*) FROM students WHERE section_id = ? AND deleted_at IS NULL");
    q.bindAll(id);
    // COUNT(*) always returns one row, so the step result needs no check; a section without
    // students gives 0.
    q.step();
    return q.int64(0);
}

void SectionRepository::remove(std::int64_t id)
{
    // section_id is cleared on every student, deleted or not, before the row goes, so no student
    // is left pointing at a removed id.
    db_.prepare("UPDATE students SET section_id = NULL WHERE section_id = ?").bindAll(id).run();
    db_.prepare("DELETE FROM sections WHERE id = ?").bindAll(id).run();
}

} // namespace vestra
