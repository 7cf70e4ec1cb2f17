#include "domain/system_lists.h"

#include <utility>

namespace vestra {

namespace {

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

const std::vector<std::pair<std::int64_t, std::string>> kInstallmentsOptions = {
    {1, "دفعة واحدة"}, {2, "دفعتان"}, {3, "ثلاث دفعات"}, {4, "أربع دفعات"}, {6, "ست دفعات"}, {10, "عشر دفعات"},
};

template <typename Pairs>
json itemsJson(const Pairs& pairs)
{
    json out = json::array();
    for (const auto& [id, name] : pairs)
        out.push_back({{"id", id}, {"name", name}});
    return out;
}

} // namespace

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
    auto q = db.prepare("SELECT s.id, s.name, s.grade_id, s.capacity, g.name, g.stage_id FROM sections s "
                        "JOIN grades g ON g.id = s.grade_id ORDER BY s.grade_id, s.name, s.id");
    while (q.step())
        out.push_back({{"id", q.int64(0)},
                       {"name", q.text(1)},
                       {"grade_id", q.int64(2)},
                       {"capacity", q.int64(3)},
                       {"grade", {{"id", q.int64(2)}, {"name", q.text(4)}, {"stage_id", q.int64(5)}}}});
    return out;
}

json sectorsJson(Connection& db)
{
    json out = json::array();
    auto q = db.prepare("SELECT id, name FROM transportation_sectors ORDER BY id");
    while (q.step())
        out.push_back({{"id", q.int64(0)}, {"name", q.text(1)}});
    return out;
}

json systemConstantsJson()
{
    return {{"academic_statuses", itemsJson(kAcademicStatuses)},
            {"health_statuses", itemsJson(kHealthStatuses)},
            {"installments_options", itemsJson(kInstallmentsOptions)}};
}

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

} // namespace vestra
