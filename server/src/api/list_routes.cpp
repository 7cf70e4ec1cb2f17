// System lists: stages, grades, sections, transport sectors and constants,
// with adding and removing sections and sectors.

#include "api/request_body.h"
#include "api/router.h"
#include "domain/system_lists.h"
#include "input/field_reader.h"

namespace vestra {

namespace {

// Collects every field error before throwing, so the client sees all of them at once; capacity is
// 30 when absent and must lie between 1 and 500.
NewSection readNewSection(const json& fields)
{
    ValidationErrors errors;
    FieldReader in(fields, errors);
    auto name = in.text("name", 100);
    in.require(name, "name", "اسم الشعبة مطلوب.");
    auto gradeId = in.integer("grade_id");
    in.require(gradeId, "grade_id", "الصف مطلوب.");
    auto capacity = in.integer("capacity").value_or(30);
    if (capacity < 1 || capacity > 500)
        errors.add("capacity", "السعة يجب أن تكون بين 1 و 500.");
    errors.throwIfAny();
    return {*name, *gradeId, capacity};
}

std::string readSectorName(const json& fields)
{
    ValidationErrors errors;
    FieldReader in(fields, errors);
    // The name is read with a limit of 100 and must be present, the same rule as a section's name.
    auto name = in.text("name", 100);
    in.require(name, "name", "اسم القطاع مطلوب.");
    errors.throwIfAny();
    return *name;
}

void addSection(RequestContext& ctx)
{
    // The body is validated before createSection runs, so bad input creates nothing; success
    // answers 201 with the created item.
    NewSection section = readNewSection(readBody(ctx.req).fields);
    json item = createSection(ctx.db, ctx.actor, ctx.app.nowText(), section);
    ctx.reply(201, {{"message", "تمت إضافة الشعبة بنجاح"}, {"data", item}});
}

void addSector(RequestContext& ctx)
{
    // Same order as addSection: validation first, then creation, then 201 with the new item.
    std::string name = readSectorName(readBody(ctx.req).fields);
    json item = createSector(ctx.db, ctx.actor, ctx.app.nowText(), name);
    ctx.reply(201, {{"message", "تمت إضافة القطاع بنجاح"}, {"data", item}});
}

void deleteSection(RequestContext& ctx)
{
    // The id comes from the route's captured path segment; kSectionNotFound is passed to pathId
    // for an id it rejects.
    removeSection(ctx.db, ctx.actor, ctx.app.nowText(), ctx.pathId(kSectionNotFound));
    ctx.reply(200, {{"message", "تم الحذف بنجاح"}});
}

void deleteSector(RequestContext& ctx)
{
    removeSector(ctx.db, ctx.actor, ctx.app.nowText(), ctx.pathId(kSectorNotFound));
    ctx.reply(200, {{"message", "تم الحذف بنجاح"}});
}

} // namespace

void registerListRoutes(Router& router)
{
    // These read routes pass no Access level, unlike the writes below, which require
    // Access::Admin.
    router.get("/api/educational-stages", [](RequestContext& ctx) { ctx.reply(200, {{"data", stagesJson(ctx.db)}}); });
    router.get("/api/grades", [](RequestContext& ctx) { ctx.reply(200, {{"data", gradesJson(ctx.db)}}); });
    router.get("/api/sections", [](RequestContext& ctx) { ctx.reply(200, {{"data", sectionsJson(ctx.db)}}); });
    router.get("/api/transportation-sectors",
               [](RequestContext& ctx) { ctx.reply(200, {{"data", sectorsJson(ctx.db)}}); });
    router.get("/api/system-constants", [](RequestContext& ctx) { ctx.reply(200, {{"data", systemConstantsJson()}}); });
    // The lists every form offers are the school's to set: admins only.
    router.post("/api/sections", addSection, Access::Admin);
    router.post("/api/transportation-sectors", addSector, Access::Admin);
    // The pattern captures a single path segment, which pathId reads as the id of the row to
    // remove.
    router.del(R"(/api/sections/([^/]+))", deleteSection, Access::Admin);
    router.del(R"(/api/transportation-sectors/([^/]+))", deleteSector, Access::Admin);
}

} // namespace vestra
