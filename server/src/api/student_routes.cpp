// Students: the list, the late payers, registration, edits, deletion and
// the photo.

#include "api/list_query.h"
#include "api/request_fields.h"
#include "api/router.h"
#include "domain/audit_log.h"
#include "domain/photo_store.h"
#include "domain/student_input.h"
#include "domain/student_json.h"
#include "security/tokens.h"

#include <algorithm>
#include <cctype>

namespace vestra {

namespace {

void listStudents(RequestContext& ctx, bool lateOnly)
{
    ListQuery query = readListQuery(ctx, lateOnly);
    StudentRepository repo(ctx.db);
    PageResult page = repo.page(query.filter, query.page);
    json data = json::array();
    for (const auto& row : page.rows)
        data.push_back(studentJson(row, repo.payments(row.account.id)));
    ctx.reply(200, {{"data", std::move(data)}, {"meta", pageMeta(query.page, page.total)}});
}

// The checked photo of a request, or nothing when none was sent.
std::optional<std::pair<std::string, std::string>> uploadedPhoto(const RequestBody& body)
{
    if (!body.file)
        return std::nullopt;
    auto extension = imageExtension(body.file->content);
    if (!extension)
        throw validationError("profile_image", "الصورة يجب أن تكون بصيغة JPEG أو PNG.");
    return std::make_pair(body.file->content, *extension);
}

// Writes the photo before the transaction and removes it again unless the
// transaction commits.
class PendingPhoto {
public:
    PendingPhoto(const std::filesystem::path& dir, const std::optional<std::pair<std::string, std::string>>& photo)
        : dir_(dir)
    {
        if (photo)
            name_ = savePhoto(dir, photo->first, photo->second);
    }
    ~PendingPhoto()
    {
        if (name_ && !kept_)
            removePhoto(dir_, *name_);
    }
    const std::optional<std::string>& name() const { return name_; }
    void keep() { kept_ = true; }

private:
    std::filesystem::path dir_;
    std::optional<std::string> name_;
    bool kept_ = false;
};

json auditView(const StudentRow& row)
{
    json view = studentInputFields(row);
    view["id"] = row.id;
    view["net_amount"] = toPounds(row.account.net);
    view["photo"] = row.photoFile ? json(*row.photoFile) : json(nullptr);
    return view;
}

void createStudent(RequestContext& ctx)
{
    RequestBody body = readBody(ctx.req);
    ValidationErrors errors;
    FieldReader in(body.fields, errors);
    std::string id = in.text("id", 64).value_or("");
    if (id.empty() && !errors.has("id"))
        id = newUuid();
    else if (!id.empty() && !validStudentId(id))
        errors.add("id", "معرّف الطالب غير صالح.");
    errors.throwIfAny();
    auto photo = uploadedPhoto(body);

    PendingPhoto pending(ctx.app.photoDir(), photo);
    std::string now = ctx.app.nowText();
    Transaction tx(ctx.db);
    StudentRow row;
    readStudentInput(ctx.db, body.fields, row, errors);
    errors.throwIfAny();
    row.id = id;
    row.createFingerprint = sha256Hex(studentInputFields(row).dump());

    StudentRepository repo(ctx.db);
    if (auto existing = repo.find(id, true)) {
        // A client retrying after a lost answer gets the student it made.
        if (!existing->deletedAt && existing->createFingerprint == row.createFingerprint) {
            ctx.reply(200, {{"message", "الطالب مسجل مسبقاً"},
                            {"data", studentJson(*existing, repo.payments(existing->account.id))}});
            return;
        }
        throw validationError("id", "معرّف الطالب مستخدم لطالب آخر.");
    }
    row.photoFile = pending.name();
    row.createdAt = row.updatedAt = now;
    repo.insert(row);
    auto stored = repo.find(id);
    recordAudit(ctx.db, ctx.actor, now, "create", "student", id, nullptr, auditView(*stored));
    tx.commit();
    pending.keep();
    ctx.reply(201, {{"message", "تم تسجيل الطالب بنجاح"}, {"data", studentJson(*stored, {})}});
}

void updateStudent(RequestContext& ctx)
{
    std::string id = ctx.req.matches[1];
    RequestBody body = readBody(ctx.req);
    if (ctx.req.method == "POST") {
        std::string method = body.fields.value("_method", json(nullptr)).is_string()
                                 ? body.fields["_method"].get<std::string>()
                                 : "";
        std::transform(method.begin(), method.end(), method.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (method != "PUT" && method != "PATCH")
            throw ApiError(405, "يجب إرسال التعديل مع _method = PUT.");
    }
    auto photo = uploadedPhoto(body);
    PendingPhoto pending(ctx.app.photoDir(), photo);
    std::string now = ctx.app.nowText();

    Transaction tx(ctx.db);
    StudentRepository repo(ctx.db);
    auto existing = repo.find(id);
    if (!existing)
        throw notFound("الطالب غير موجود.");
    StudentRow row = *existing;
    ValidationErrors errors;
    readStudentInput(ctx.db, mergeStudentFields(studentInputFields(*existing), body.fields), row, errors);
    errors.throwIfAny();
    if (pending.name())
        row.photoFile = pending.name();
    row.updatedAt = now;
    repo.update(row);
    auto stored = repo.find(id);
    recordAudit(ctx.db, ctx.actor, now, "update", "student", id, auditView(*existing), auditView(*stored));
    tx.commit();
    pending.keep();
    if (pending.name() && existing->photoFile)
        removePhoto(ctx.app.photoDir(), *existing->photoFile);
    ctx.reply(200, {{"message", "تم تعديل بيانات الطالب بنجاح"},
                    {"data", studentJson(*stored, repo.payments(stored->account.id))}});
}

void deleteStudent(RequestContext& ctx)
{
    std::string id = ctx.req.matches[1];
    std::string now = ctx.app.nowText();
    Transaction tx(ctx.db);
    StudentRepository repo(ctx.db);
    auto existing = repo.find(id);
    if (!existing)
        throw notFound("الطالب غير موجود.");
    // Soft: the student leaves every list, the payments and history stay.
    repo.softDelete(id, now);
    recordAudit(ctx.db, ctx.actor, now, "delete", "student", id, auditView(*existing), nullptr);
    tx.commit();
    ctx.reply(200, {{"message", "تم حذف الطالب بنجاح"}});
}

void studentPhoto(RequestContext& ctx)
{
    StudentRepository repo(ctx.db);
    auto student = repo.find(ctx.req.matches[1]);
    if (!student || !student->photoFile)
        throw notFound("لا توجد صورة لهذا الطالب.");
    auto bytes = readPhoto(ctx.app.photoDir(), *student->photoFile);
    if (!bytes)
        throw notFound("لا توجد صورة لهذا الطالب.");
    ctx.res.status = 200;
    ctx.res.set_header("Cache-Control", "private, max-age=86400");
    ctx.res.set_content(*bytes, imageContentType(*student->photoFile));
}

} // namespace

void registerStudentRoutes(Router& router)
{
    router.get("/api/students", [](RequestContext& ctx) { listStudents(ctx, false); });
    router.get("/api/reports/late-payers", [](RequestContext& ctx) { listStudents(ctx, true); });
    router.post("/api/students", createStudent);
    router.get(R"(/api/students/photo/([^/]+))", studentPhoto);
    router.post(R"(/api/students/([^/]+))", updateStudent);
    router.put(R"(/api/students/([^/]+))", updateStudent);
    router.del(R"(/api/students/([^/]+))", deleteStudent);
}

} // namespace vestra
