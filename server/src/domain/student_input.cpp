#include "domain/student_input.h"

#include "api/request_fields.h"
#include "core/time_util.h"
#include "domain/system_lists.h"

#include <cctype>

namespace vestra {

namespace {

const std::vector<std::string> kInputKeys = {
    "first_name", "father_name", "grandfather_name", "last_name", "mother_name", "birth_date", "gender",
    "educational_stage_id", "grade_id", "section_id", "section", "transportation_type",
    "transportation_sector_id", "academic_status", "health_status", "installments_count", "landline_phone",
    "mother_phone", "father_phone", "teacher", "base_amount", "transport_fees", "discount", "discount_reason",
};

std::optional<std::string> normalizeChoice(const std::optional<std::string>& value,
                                           const std::vector<std::pair<std::string, std::string>>& aliases)
{
    if (!value)
        return std::nullopt;
    for (const auto& [alias, canonical] : aliases)
        if (*value == alias)
            return canonical;
    return std::nullopt;
}

bool validPhone(const std::string& phone)
{
    if (phone.size() > 20)
        return false;
    for (unsigned char c : phone)
        if (!std::isdigit(c) && c != '+' && c != ' ' && c != '-')
            return false;
    return true;
}

std::optional<std::string> lookupName(Connection& db, const char* sql, std::int64_t id)
{
    auto q = db.prepare(sql);
    q.bindAll(id);
    if (!q.step())
        return std::nullopt;
    return q.text(0);
}

std::optional<Cents> readMoney(FieldReader& in, ValidationErrors& errors, const std::string& key)
{
    auto value = in.number(key);
    if (!value)
        return std::nullopt;
    auto cents = toCents(*value);
    if (!cents || *cents < 0) {
        errors.add(key, "يجب أن يكون المبلغ رقماً موجباً ضمن الحد المعقول.");
        return std::nullopt;
    }
    return cents;
}

} // namespace

bool validStudentId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '-')
            return false;
    return true;
}

json studentInputFields(const StudentRow& r)
{
    const auto& a = r.account;
    auto opt = [](const auto& v) { return v ? json(*v) : json(nullptr); };
    return {{"first_name", r.firstName},
            {"father_name", opt(r.fatherName)},
            {"grandfather_name", opt(r.grandfatherName)},
            {"last_name", opt(r.lastName)},
            {"mother_name", opt(r.motherName)},
            {"birth_date", opt(r.birthDate)},
            {"gender", r.gender},
            {"educational_stage_id", r.stageId},
            {"grade_id", r.gradeId},
            {"section_id", opt(r.sectionId)},
            {"section", opt(r.sectionName)},
            {"transportation_type", r.transportationType},
            {"transportation_sector_id", opt(r.sectorId)},
            {"academic_status", r.academicStatus},
            {"health_status", opt(r.healthStatus)},
            {"installments_count", opt(r.installmentsCount)},
            {"landline_phone", opt(r.landlinePhone)},
            {"mother_phone", opt(r.motherPhone)},
            {"father_phone", opt(r.fatherPhone)},
            {"teacher", opt(r.teacher)},
            {"base_amount", toPounds(a.baseFee)},
            {"transport_fees", toPounds(a.transportFee)},
            {"discount", a.discountPercent},
            {"discount_reason", opt(a.discountReason)}};
}

json mergeStudentFields(json base, const json& request)
{
    for (const auto& key : kInputKeys)
        if (request.contains(key))
            base[key] = request[key];
    // A new section id without a name must not keep the old name.
    if (request.contains("section_id") && !request.contains("section"))
        base["section"] = nullptr;
    return base;
}

void readStudentInput(Connection& db, const json& fields, StudentRow& r, ValidationErrors& errors)
{
    FieldReader in(fields, errors);

    auto firstName = in.text("first_name", 100);
    if (!firstName && !errors.has("first_name"))
        errors.add("first_name", "الاسم الأول مطلوب.");
    r.firstName = firstName.value_or("");
    r.fatherName = in.text("father_name", 100);
    r.grandfatherName = in.text("grandfather_name", 100);
    r.lastName = in.text("last_name", 100);
    r.motherName = in.text("mother_name", 100);
    r.teacher = in.text("teacher", 100);

    r.birthDate.reset();
    if (auto birth = in.text("birth_date", 40)) {
        r.birthDate = normalizeDate(*birth);
        if (!r.birthDate)
            errors.add("birth_date", "تاريخ الميلاد غير صالح.");
    }

    auto gender = in.text("gender", 20);
    auto normalizedGender = normalizeChoice(gender, {{"male", "male"}, {"female", "female"}, {"ذكر", "male"},
                                                     {"أنثى", "female"}});
    if (gender && !normalizedGender)
        errors.add("gender", "الجنس غير صالح.");
    r.gender = normalizedGender.value_or("male");

    auto transport = in.text("transportation_type", 20);
    auto normalizedTransport =
        normalizeChoice(transport, {{"bus", "bus"}, {"walk", "walk"}, {"باص", "bus"}, {"مشي", "walk"}});
    if (transport && !normalizedTransport)
        errors.add("transportation_type", "نوع المواصلات غير صالح.");
    r.transportationType = normalizedTransport.value_or("walk");

    // Stage and grade: the grade decides the stage; both must agree.
    auto stageId = in.integer("educational_stage_id");
    auto gradeId = in.integer("grade_id");
    if (!gradeId && !errors.has("grade_id"))
        errors.add("grade_id", "الصف مطلوب.");
    if (gradeId) {
        auto q = db.prepare("SELECT g.stage_id, g.name, s.name FROM grades g JOIN stages s ON s.id = g.stage_id "
                            "WHERE g.id = ?");
        q.bindAll(*gradeId);
        if (!q.step()) {
            errors.add("grade_id", "الصف المختار غير موجود.");
        } else if (stageId && *stageId != q.int64(0)) {
            errors.add("grade_id", "الصف المختار لا يتبع المرحلة المختارة.");
        } else {
            r.gradeId = *gradeId;
            r.gradeName = q.text(1);
            r.stageId = q.int64(0);
            r.stageName = q.text(2);
        }
    }

    // Section: an existing section of the grade, or only a name.
    r.sectionId.reset();
    r.sectionName = in.text("section", 100);
    if (auto sectionId = in.integer("section_id")) {
        auto q = db.prepare("SELECT name, grade_id FROM sections WHERE id = ?");
        q.bindAll(*sectionId);
        if (!q.step())
            errors.add("section_id", "الشعبة المختارة غير موجودة، يرجى مزامنة القوائم.");
        else if (gradeId && q.int64(1) != *gradeId)
            errors.add("section_id", "الشعبة المختارة لا تتبع الصف المختار.");
        else {
            r.sectionId = *sectionId;
            r.sectionName = q.text(0);
        }
    }

    r.sectorId.reset();
    r.sectorName.reset();
    if (auto sectorId = in.integer("transportation_sector_id")) {
        r.sectorName = lookupName(db, "SELECT name FROM transportation_sectors WHERE id = ?", *sectorId);
        if (!r.sectorName)
            errors.add("transportation_sector_id", "القطاع المختار غير موجود، يرجى مزامنة القوائم.");
        else
            r.sectorId = *sectorId;
    }

    auto academic = in.text("academic_status", 40);
    if (academic && !isAcademicStatus(*academic))
        errors.add("academic_status", "الوضع الدراسي غير صالح.");
    r.academicStatus = academic.value_or("regular");
    r.healthStatus = in.text("health_status", 200);

    r.installmentsCount = in.integer("installments_count");
    if (r.installmentsCount && (*r.installmentsCount < 1 || *r.installmentsCount > 24)) {
        errors.add("installments_count", "عدد الأقساط يجب أن يكون بين 1 و 24.");
        r.installmentsCount.reset();
    }

    for (auto [key, target] : {std::pair{"landline_phone", &r.landlinePhone},
                               std::pair{"mother_phone", &r.motherPhone},
                               std::pair{"father_phone", &r.fatherPhone}}) {
        *target = in.text(key, 40);
        if (*target && !validPhone(**target))
            errors.add(key, "رقم الهاتف غير صالح.");
    }

    auto& a = r.account;
    a.baseFee = readMoney(in, errors, "base_amount").value_or(0);
    a.transportFee = readMoney(in, errors, "transport_fees").value_or(0);
    // Transport is charged only to students who come by bus.
    if (r.transportationType != "bus")
        a.transportFee = 0;
    a.discountPercent = in.number("discount").value_or(0);
    if (a.discountPercent < 0 || a.discountPercent > 100) {
        errors.add("discount", "الحسم يجب أن يكون نسبة بين 0 و 100.");
        a.discountPercent = 0;
    }
    a.discountReason = in.text("discount_reason", 200);
    a.net = netDue(a.baseFee, a.discountPercent, a.transportFee);
}

} // namespace vestra
