// Students: the list, the late payers, registration, edits, deletion and
// the photo.

#include "api/list_query.h"
#include "api/request_body.h"
#include "api/router.h"
#include "domain/image_size.h"
#include "domain/student_input.h"
#include "domain/student_json.h"
#include "domain/students.h"
#include "input/field_reader.h"
#include "security/tokens.h"

#include <algorithm>
#include <cctype>

namespace vestra {

namespace {

void listStudents(RequestContext& ctx, bool lateOnly)
{
    ListQuery query = readListQuery(ctx, lateOnly);
    StudentRepository repo(ctx.db);
    // Payments for every account on the page are fetched in one call and then looked up per row by
    // account id, rather than queried row by row.
    PageResult page = repo.page(query.filter, query.page, std::nullopt, query.perPage);
    std::vector<std::int64_t> accountIds;
    for (const auto& row : page.rows)
        accountIds.push_back(row.account.id);
    auto payments = repo.paymentsOf(accountIds);
    // The buffer estimate is 1024 bytes plus 2048 per row, so 20 rows reserve 41,984 bytes. The
    // JSON is written directly as text and sent with replyJsonText, and meta is inserted raw from
    // its dumped text.
    JsonWriter out(1024 + 2048 * page.rows.size());
    out.beginObject().key("data").beginArray();
    for (const auto& row : page.rows)
        writeStudent(out, row, payments[row.account.id]);
    out.endArray().key("meta").raw(pageMeta(query.page, page.total, query.perPage).dump()).endObject();
    ctx.replyJsonText(200, out.take());
}

// The checked photo of a request, or nothing when none was sent.
std::optional<Photo> uploadedPhoto(const RequestBody& body)
{
    if (!body.file)
        return std::nullopt;
    // The image type is judged from the file's bytes, not from its filename or the content type
    // the client sent.
    auto extension = imageExtension(body.file->content);
    if (!extension)
        throw validationError("profile_image", "الصورة يجب أن تكون بصيغة JPEG أو PNG.");
    // Checked from the header alone, before anything decodes the picture.
    auto size = imageSize(body.file->content);
    // A zero width or height is refused along with an unreadable header, so pixels() is only
    // compared against the limit for a real picture.
    if (!size || size->width == 0 || size->height == 0)
        throw validationError("profile_image", "الصورة تالفة أو غير مكتملة.");
    if (size->pixels() > kMaxPhotoPixels)
        throw validationError("profile_image", "أبعاد الصورة كبيرة جداً، الحد الأعلى 40 ميغابكسل.");
    return Photo{body.file->content, *extension};
}

// The client's id for a new student, or a new one when none is sent.
std::string newStudentId(const json& fields)
{
    ValidationErrors errors;
    FieldReader in(fields, errors);
    // text() with a limit of 64 may itself record an error under id. In that case no UUID is made,
    // and that error is thrown below.
    std::string id = in.text("id", 64).value_or("");
    if (id.empty() && !errors.has("id"))
        id = newUuid();
    else if (!id.empty() && !validStudentId(id))
        errors.add("id", "معرّف الطالب غير صالح.");
    errors.throwIfAny();
    return id;
}

// An update sent as POST must say so with "_method" (PUT or PATCH), as
// forms cannot send PUT.
void requireUpdateMethod(const RequestContext& ctx, const RequestBody& body)
{
    // A PUT request passes straight through. Only a POST must carry _method, which is compared in
    // upper case so that "put" or "Patch" also pass.
    if (ctx.req.method != "POST")
        return;
    auto it = body.fields.find("_method");
    std::string method = it != body.fields.end() && it->is_string() ? it->get<std::string>() : "";
    std::transform(method.begin(), method.end(), method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (method != "PUT" && method != "PATCH")
        throw ApiError(405, "يجب إرسال التعديل مع _method = PUT.");
}

void createStudent(RequestContext& ctx)
{
    RequestBody body = readBody(ctx.req);
    StudentChange change;
    // The id is settled before the photo is checked, so a bad id is reported first. A
    // client-chosen id lets a retried request be recognized as the same student.
    change.id = newStudentId(body.fields);
    change.photo = uploadedPhoto(body);
    change.fields = std::move(body.fields);

    StudentOutcome outcome = registerStudent(ctx.db, ctx.actor, ctx.app.nowText(), ctx.app.photoDir(), change);

    // A client retrying after a lost answer gets the student it made.
    ctx.reply(outcome.created ? 201 : 200,
              {{"message", outcome.created ? "تم تسجيل الطالب بنجاح" : "الطالب مسجل مسبقاً"},
               {"data", studentJson(outcome.student, outcome.payments)}});
}

void updateStudent(RequestContext& ctx)
{
    RequestBody body = readBody(ctx.req);
    requireUpdateMethod(ctx, body);
    StudentChange change;
    // The id is taken unparsed from the path segment.
    change.id = ctx.pathParam();
    change.photo = uploadedPhoto(body);
    change.fields = std::move(body.fields);

    StudentOutcome outcome = editStudent(ctx.db, ctx.actor, ctx.app.nowText(), ctx.app.photoDir(), change);

    ctx.reply(200, {{"message", "تم تعديل بيانات الطالب بنجاح"},
                    {"data", studentJson(outcome.student, outcome.payments)}});
}

void showStudent(RequestContext& ctx)
{
    StudentOutcome outcome = findStudent(ctx.db, ctx.pathParam());
    ctx.reply(200, {{"data", studentJson(outcome.student, outcome.payments)}});
}

void deleteStudent(RequestContext& ctx)
{
    removeStudent(ctx.db, ctx.actor, ctx.app.nowText(), ctx.pathParam());
    ctx.reply(200, {{"message", "تم حذف الطالب بنجاح"}});
}

void studentPhoto(RequestContext& ctx)
{
    auto photo = findStudentPhoto(ctx.db, ctx.app.photoDir(), ctx.pathParam());
    if (!photo)
        throw notFound("لا توجد صورة لهذا الطالب.");
    ctx.res.status = 200;
    // The client may cache the photo for one day (86400 seconds), and "private" keeps shared
    // caches from storing it.
    ctx.res.setHeader("Cache-Control", "private, max-age=86400");
    ctx.res.setContent(photo->bytes, photo->contentType);
}

} // namespace

void registerStudentRoutes(Router& router)
{
    router.get("/api/students", [](RequestContext& ctx) { listStudents(ctx, false); });
    // The late-payer report is the same list with lateOnly set.
    router.get("/api/reports/late-payers", [](RequestContext& ctx) { listStudents(ctx, true); });
    router.post("/api/students", createStudent);
    router.get(R"(/api/students/photo/([^/]+))", studentPhoto);
    router.get(R"(/api/students/([^/]+))", showStudent);
    // POST and PUT on a student share updateStudent; requireUpdateMethod makes a POST form state
    // its method.
    router.post(R"(/api/students/([^/]+))", updateStudent);
    router.put(R"(/api/students/([^/]+))", updateStudent);
    // Removing a student takes their payments out of every figure, as a
    // void does: an admin's act.
    router.del(R"(/api/students/([^/]+))", deleteStudent, Access::Admin);
}

} // namespace vestra
