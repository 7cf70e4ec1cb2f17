/*
 * Serves the school's lists as JSON and guards writes to the two lists the office keeps. Stages
 * and grades are read with direct SQL, and sections and sectors go through their repositories. The
 * status and installment constants come from fixed tables in this file, and both the JSON output
 * and the is* checks read them, so an entry added to a table is listed and accepted at once. Each
 * create or remove opens a Transaction, runs every check, writes, records its audit row and calls
 * commit() last, so a refused request throws before anything is written.
 */
#include "domain/system_lists.h"

#include "domain/audit_log.h"
#include "domain/section_repository.h"
#include "domain/sector_repository.h"
#include "input/input_error.h"

#include <utility>

namespace vestra {

namespace {

// Pairs of stable id and displayed name; the id is what isAcademicStatus matches and what is sent
// as "id".
const std::vector<std::pair<std::string, std::string>> kAcademicStatuses = {
    {"regular", "منتظم"},
    {"transferred", "منقول"},
    {"repeating", "معيد"},
    {"withdrawn", "منسحب"},
};

const std::vector<std::pair<std::string, std::string>> kHealthStatuses = {
    {"healthy", "سليم"},
    {"chronic", "مرض مزمن"},
    {"allergy", "حساسية"},
    {"special_needs", "احتياجات خاصة"},
    {"other", "أخرى"},
};

// Keys are installment counts, and isInstallmentsOption accepts only these: 6 is accepted, 5 is
// refused.
const std::vector<std::pair<std::int64_t, std::string>> kInstallmentsOptions = {
    {1, "دفعة واحدة"}, {2, "دفعتان"}, {3, "ثلاث دفعات"}, {4, "أربع دفعات"}, {6, "ست دفعات"}, {10, "عشر دفعات"},
};

// Turns any id/name pair table into [{"id": …, "name": …}] in table order; it works for both
// string and integer ids because the id type comes from the pairs.
template <typename Pairs>
json itemsJson(const Pairs& pairs)
{
    json out = json::array();
    for (const auto& [id, name] : pairs)
        out.push_back({{"id", id}, {"name", name}});
    return out;
}

// Removes a section or a sector that no current student uses.
template <typename Repository>
void removeListItem(Connection& db, const Actor& actor, const std::string& now, std::int64_t id,
                    const std::string& entity, const char* missing, const char* inUse)
{
    // find runs first, so an unknown id gives 404 before the in-use check can give 422; both throw
    // before remove, so nothing is deleted or audited. The audit's before-image uses the name read
    // here, because the row is gone after remove.
    Transaction tx(db);
    Repository items(db);
    auto item = items.find(id);
    if (!item)
        throw notFound(missing);
    // Any count above zero refuses the removal with the machine code "in_use".
    if (items.studentCount(id) > 0)
        throw validationError("id", inUse, "in_use");
    items.remove(id);
    recordAudit(db, actor, now, "delete", entity, std::to_string(id), json{{"id", id}, {"name", item->name}},
                nullptr);
    tx.commit();
}

} // namespace

// Ordered by id, so the list comes out the same on every call.
json stagesJson(Connection& db)
{
    json out = json::array();
    auto q = db.prepare("SELECT id, name FROM stages ORDER BY id");
    while (q.step())
        out.push_back({{"id", q.int64(0)}, {"name", q.text(1)}});
    return out;
}

json gradesJson(Connection& db)
{
    json out = json::array();
    // Ordered by stage and then by grade id, so the grades of one stage sit together; each item
    // carries the stage id twice, flat and inside educational_stage.
    auto q = db.prepare("SELECT g.id, g.name, g.stage_id, s.name FROM grades g JOIN stages s ON s.id = g.stage_id "
                        "ORDER BY g.stage_id, g.id");
    while (q.step())
        out.push_back({{"id", q.int64(0)},
                       {"name", q.text(1)},
                       {"stage_id", q.int64(2)},
                       {"educational_stage", {{"id", q.int64(2)}, {"name", q.text(3)}}}});
    return out;
}

json sectionsJson(Connection& db)
{
    json out = json::array();
    // all() yields each section with its grade's name and stage id, which are nested under "grade"
    // beside the flat grade_id.
    for (const auto& [section, gradeName, stageId] : SectionRepository(db).all())
        out.push_back({{"id", section.id},
                       {"name", section.name},
                       {"grade_id", section.gradeId},
                       {"capacity", section.capacity},
                       {"grade", {{"id", section.gradeId}, {"name", gradeName}, {"stage_id", stageId}}}});
    return out;
}

json sectorsJson(Connection& db)
{
    json out = json::array();
    for (const auto& sector : SectorRepository(db).all())
        out.push_back({{"id", sector.id}, {"name", sector.name}});
    return out;
}

json systemConstantsJson()
{
    return {{"academic_statuses", itemsJson(kAcademicStatuses)},
            {"health_statuses", itemsJson(kHealthStatuses)},
            {"installments_options", itemsJson(kInstallmentsOptions)}};
}

// A linear scan with an exact, case-sensitive match, so "Regular" is refused while "regular" is
// accepted.
bool isAcademicStatus(const std::string& id)
{
    for (const auto& item : kAcademicStatuses)
        if (item.first == id)
            return true;
    return false;
}

bool isHealthStatus(const std::string& id)
{
    for (const auto& item : kHealthStatuses)
        if (item.first == id)
            return true;
    return false;
}

bool isInstallmentsOption(std::int64_t id)
{
    for (const auto& item : kInstallmentsOptions)
        if (item.first == id)
            return true;
    return false;
}

// The inner join drops a grade whose stage row is missing, so such a grade reads as absent.
std::optional<GradeRow> findGrade(Connection& db, std::int64_t gradeId)
{
    auto q = db.prepare("SELECT g.id, g.name, g.stage_id, s.name FROM grades g JOIN stages s ON s.id = g.stage_id "
                        "WHERE g.id = ?");
    q.bindAll(gradeId);
    if (!q.step())
        return std::nullopt;
    return GradeRow{q.int64(0), q.text(1), q.int64(2), q.text(3)};
}

// True when any row matched; the selected value itself is never read.
bool stageExists(Connection& db, std::int64_t stageId)
{
    auto q = db.prepare("SELECT 1 FROM stages WHERE id = ?");
    q.bindAll(stageId);
    return q.step();
}

json createSection(Connection& db, const Actor& actor, const std::string& now, const NewSection& section)
{
    Transaction tx(db);
    // The grade is checked inside the transaction and before the name, so an unknown grade reports
    // on grade_id and never as a name clash.
    if (!findGrade(db, section.gradeId))
        throw validationError("grade_id", "الصف المختار غير موجود.");
    SectionRepository sections(db);
    // nameTaken is scoped to the grade, so two grades may each have a section with the same name.
    if (sections.nameTaken(section.gradeId, section.name))
        throw validationError("name", "توجد شعبة بهذا الاسم في الصف نفسه.", "duplicate_name");
    std::int64_t id = sections.insert(section.name, section.gradeId, section.capacity, now);
    // The returned item is the same JSON stored as the audit's after-image; capacity is whatever
    // NewSection carries, 30 by default.
    json item = {{"id", id}, {"name", section.name}, {"grade_id", section.gradeId}, {"capacity", section.capacity}};
    recordAudit(db, actor, now, "create", "section", std::to_string(id), nullptr, item);
    tx.commit();
    return item;
}

json createSector(Connection& db, const Actor& actor, const std::string& now, const std::string& name)
{
    Transaction tx(db);
    SectorRepository sectors(db);
    if (sectors.nameTaken(name))
        throw validationError("name", "يوجد قطاع بهذا الاسم.", "duplicate_name");
    std::int64_t id = sectors.insert(name, now);
    json item = {{"id", id}, {"name", name}};
    // Audited under "transportation_sector", the same entity name removeSector uses, so the create
    // and delete rows for one sector match.
    recordAudit(db, actor, now, "create", "transportation_sector", std::to_string(id), nullptr, item);
    tx.commit();
    return item;
}

void removeSection(Connection& db, const Actor& actor, const std::string& now, std::int64_t id)
{
    // kSectionNotFound is the 404 text; the second text is the 422 message given while students
    // still use the section.
    removeListItem<SectionRepository>(db, actor, now, id, "section", kSectionNotFound,
                                      "لا يمكن حذف الشعبة لأنها مستخدمة من قبل طلاب.");
}

void removeSector(Connection& db, const Actor& actor, const std::string& now, std::int64_t id)
{
    removeListItem<SectorRepository>(db, actor, now, id, "transportation_sector", kSectorNotFound,
                                     "لا يمكن حذف القطاع لأنه مستخدم من قبل طلاب.");
}

} // namespace vestra
