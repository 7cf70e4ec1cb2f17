// System lists: stages, grades, sections, transport sectors and constants,
// with adding and removing sections and sectors.

#include "api/request_fields.h"
#include "api/router.h"
#include "domain/audit_log.h"
#include "domain/system_lists.h"

namespace vestra {

namespace {

std::int64_t idFromPath(RequestContext& ctx, const char* what)
{
    auto id = parseInteger(std::string(ctx.req.matches[1]));
    if (!id)
        throw notFound(what);
    return *id;
}

void addSection(RequestContext& ctx)
{
    RequestBody body = readBody(ctx.req);
    ValidationErrors errors;
    FieldReader in(body.fields, errors);
    auto name = in.text("name", 100);
    if (!name && !errors.has("name"))
        errors.add("name", "اسم الشعبة مطلوب.");
    auto gradeId = in.integer("grade_id");
    if (!gradeId && !errors.has("grade_id"))
        errors.add("grade_id", "الصف مطلوب.");
    auto capacity = in.integer("capacity").value_or(30);
    if (capacity < 1 || capacity > 500)
        errors.add("capacity", "السعة يجب أن تكون بين 1 و 500.");
    errors.throwIfAny();

    std::string now = ctx.app.nowText();
    Transaction tx(ctx.db);
    auto grade = ctx.db.prepare("SELECT 1 FROM grades WHERE id = ?");
    grade.bindAll(*gradeId);
    if (!grade.step())
        throw validationError("grade_id", "الصف المختار غير موجود.");
    auto same = ctx.db.prepare("SELECT 1 FROM sections WHERE grade_id = ? AND name = ?");
    same.bindAll(*gradeId, *name);
    if (same.step())
        throw validationError("name", "توجد شعبة بهذا الاسم في الصف نفسه.");
    ctx.db.prepare("INSERT INTO sections (name, grade_id, capacity, created_at) VALUES (?, ?, ?, ?)")
        .bindAll(*name, *gradeId, capacity, now)
        .run();
    std::int64_t id = ctx.db.lastInsertId();
    json item = {{"id", id}, {"name", *name}, {"grade_id", *gradeId}, {"capacity", capacity}};
    recordAudit(ctx.db, ctx.actor, now, "create", "section", std::to_string(id), nullptr, item);
    tx.commit();
    ctx.reply(201, {{"message", "تمت إضافة الشعبة بنجاح"}, {"data", item}});
}

void addSector(RequestContext& ctx)
{
    RequestBody body = readBody(ctx.req);
    ValidationErrors errors;
    FieldReader in(body.fields, errors);
    auto name = in.text("name", 100);
    if (!name && !errors.has("name"))
        errors.add("name", "اسم القطاع مطلوب.");
    errors.throwIfAny();

    std::string now = ctx.app.nowText();
    Transaction tx(ctx.db);
    auto same = ctx.db.prepare("SELECT 1 FROM transportation_sectors WHERE name = ?");
    same.bindAll(*name);
    if (same.step())
        throw validationError("name", "يوجد قطاع بهذا الاسم.");
    ctx.db.prepare("INSERT INTO transportation_sectors (name, created_at) VALUES (?, ?)").bindAll(*name, now).run();
    std::int64_t id = ctx.db.lastInsertId();
    json item = {{"id", id}, {"name", *name}};
    recordAudit(ctx.db, ctx.actor, now, "create", "transportation_sector", std::to_string(id), nullptr, item);
    tx.commit();
    ctx.reply(201, {{"message", "تمت إضافة القطاع بنجاح"}, {"data", item}});
}

// Removes a section or a sector that no current student uses. Students
// deleted earlier keep the name they had (sections) and lose the link.
void removeListItem(RequestContext& ctx, const std::string& table, const std::string& column,
                    const std::string& entity, const char* missing, const char* inUse)
{
    std::int64_t id = idFromPath(ctx, missing);
    std::string now = ctx.app.nowText();
    Transaction tx(ctx.db);
    auto item = ctx.db.prepare("SELECT name FROM " + table + " WHERE id = ?");
    item.bindAll(id);
    if (!item.step())
        throw notFound(missing);
    std::string name = item.text(0);
    auto used = ctx.db.prepare("SELECT COUNT(*) FROM students WHERE " + column + " = ? AND deleted_at IS NULL");
    used.bindAll(id);
    used.step();
    if (used.int64(0) > 0)
        throw ApiError(422, inUse, json{{"id", json::array({inUse})}});
    ctx.db.prepare("UPDATE students SET " + column + " = NULL WHERE " + column + " = ?").bindAll(id).run();
    ctx.db.prepare("DELETE FROM " + table + " WHERE id = ?").bindAll(id).run();
    recordAudit(ctx.db, ctx.actor, now, "delete", entity, std::to_string(id), json{{"id", id}, {"name", name}},
                nullptr);
    tx.commit();
    ctx.reply(200, {{"message", "تم الحذف بنجاح"}});
}

} // namespace

void registerListRoutes(Router& router)
{
    router.get("/api/educational-stages", [](RequestContext& ctx) { ctx.reply(200, {{"data", stagesJson(ctx.db)}}); });
    router.get("/api/grades", [](RequestContext& ctx) { ctx.reply(200, {{"data", gradesJson(ctx.db)}}); });
    router.get("/api/sections", [](RequestContext& ctx) { ctx.reply(200, {{"data", sectionsJson(ctx.db)}}); });
    router.get("/api/transportation-sectors",
               [](RequestContext& ctx) { ctx.reply(200, {{"data", sectorsJson(ctx.db)}}); });
    router.get("/api/system-constants", [](RequestContext& ctx) { ctx.reply(200, {{"data", systemConstantsJson()}}); });
    router.post("/api/sections", addSection);
    router.post("/api/transportation-sectors", addSector);
    router.del(R"(/api/sections/([^/]+))", [](RequestContext& ctx) {
        removeListItem(ctx, "sections", "section_id", "section", "الشعبة غير موجودة.",
                       "لا يمكن حذف الشعبة لأنها مستخدمة من قبل طلاب.");
    });
    router.del(R"(/api/transportation-sectors/([^/]+))", [](RequestContext& ctx) {
        removeListItem(ctx, "transportation_sectors", "sector_id", "transportation_sector", "القطاع غير موجود.",
                       "لا يمكن حذف القطاع لأنه مستخدم من قبل طلاب.");
    });
}

} // namespace vestra
