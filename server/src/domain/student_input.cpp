/*
 * Turns a request's student fields into a StudentRow and its account, collecting every field error
 * in ValidationErrors instead of stopping at the first. readStudentInput runs the readers in a
 * fixed order: names, birth date, gender and transport choices, grade, the section within that
 * grade, sector, schooling, phones, and finally fees with the net due. studentInputFields writes a
 * row back under the same request keys. mergeStudentFields lays a partial request over those keys,
 * so the result can be read as a full input. The grade, section and sector readers look rows up
 * through the connection.
 */
#include "domain/student_input.h"

#include "core/time_util.h"
#include "domain/section_repository.h"
#include "domain/sector_repository.h"
#include "domain/settings.h"
#include "domain/system_lists.h"
#include "input/field_reader.h"

#include <cctype>

namespace vestra {

namespace {

// The keys mergeStudentFields copies from a request, the same keys studentInputFields writes; any
// other request key is dropped by the merge.
const std::vector<std::string> kInputKeys = {
    "first_name", "father_name", "grandfather_name", "last_name", "mother_name", "birth_date", "gender",
    "educational_stage_id", "grade_id", "section_id", "section", "transportation_type",
    "transportation_sector_id", "academic_status", "health_status", "installments_count", "landline_phone",
    "mother_phone", "father_phone", "teacher", "base_amount", "transport_fees", "discount", "discount_reason",
};

using Aliases = std::vector<std::pair<std::string, std::string>>;

// Each pair maps an accepted spelling to the stored value; the Arabic spellings map to the same
// English words, matched exactly.
const Aliases kGenders = {{"male", "male"}, {"female", "female"}, {"ذكر", "male"}, {"أنثى", "female"}};
const Aliases kTransportTypes = {{"bus", "bus"}, {"walk", "walk"}, {"باص", "bus"}, {"مشي", "walk"}};

// Accepts up to 20 bytes of digits, '+', space or '-'; size() counts bytes, and an empty string
// passes.
bool validPhone(const std::string& phone)
{
    if (phone.size() > 20)
        return false;
    for (unsigned char c : phone)
        if (!std::isdigit(c) && c != '+' && c != ' ' && c != '-')
            return false;
    return true;
}

// The four name parts, the mother's name and the teacher's.
void readNames(FieldReader& in, StudentRow& r)
{
    auto firstName = in.text("first_name", 100);
    // first_name is the only required name; when it is missing an error is recorded and firstName
    // becomes empty so the other readers still run.
    in.require(firstName, "first_name", "الاسم الأول مطلوب.");
    r.firstName = firstName.value_or("");
    r.fatherName = in.text("father_name", 100);
    r.grandfatherName = in.text("grandfather_name", 100);
    r.lastName = in.text("last_name", 100);
    r.motherName = in.text("mother_name", 100);
    r.teacher = in.text("teacher", 100);
}

void readBirthDate(FieldReader& in, StudentRow& r)
{
    // Reset first so a row that already had a birth date keeps none when the field is absent.
    r.birthDate.reset();
    if (auto birth = in.text("birth_date", 40)) {
        // An unreadable date leaves birthDate empty alongside the error.
        r.birthDate = normalizeDate(*birth);
        if (!r.birthDate)
            in.errors().add("birth_date", "تاريخ الميلاد غير صالح.");
    }
}

// One of a few values, sent in English or Arabic; `fallback` when not sent.
std::string readChoice(FieldReader& in, const std::string& key, const Aliases& aliases, const char* invalid,
                       const char* fallback)
{
    // An unknown value records `invalid` yet still returns the fallback so later readers get a
    // usable value; gender "m" adds an error and yields "male".
    auto value = in.text(key, 20);
    if (!value)
        return fallback;
    for (const auto& [alias, canonical] : aliases)
        if (*value == alias)
            return canonical;
    in.errors().add(key, invalid);
    return fallback;
}

// Stage and grade: the grade decides the stage; both must agree. Returns the
// grade id sent, which the section must belong to.
std::optional<std::int64_t> readGrade(Connection& db, FieldReader& in, StudentRow& r)
{
    auto stageId = in.integer("educational_stage_id");
    auto gradeId = in.integer("grade_id");
    in.require(gradeId, "grade_id", "الصف مطلوب.");
    // Without a grade id nothing is returned, and readSection then accepts a section of any grade.
    if (!gradeId)
        return gradeId;
    auto grade = findGrade(db, *gradeId);
    if (!grade) {
        in.errors().add("grade_id", "الصف المختار غير موجود.");
    } else if (stageId && *stageId != grade->stageId) {
        in.errors().add("grade_id", "الصف المختار لا يتبع المرحلة المختارة.");
    } else {
        r.gradeId = grade->id;
        r.gradeName = grade->name;
        r.stageId = grade->stageId;
        r.stageName = grade->stageName;
    }
    return gradeId;
}

// An existing section of the grade, or only a section name.
void readSection(Connection& db, FieldReader& in, StudentRow& r, std::optional<std::int64_t> gradeId)
{
    r.sectionId.reset();
    // The sent name is kept when no id comes; a found section replaces it with the section's own
    // name.
    r.sectionName = in.text("section", 100);
    auto sectionId = in.integer("section_id");
    if (!sectionId)
        return;
    auto section = SectionRepository(db).find(*sectionId);
    if (!section) {
        in.errors().add("section_id", "الشعبة المختارة غير موجودة، يرجى مزامنة القوائم.");
    } else if (gradeId && section->gradeId != *gradeId) {
        in.errors().add("section_id", "الشعبة المختارة لا تتبع الصف المختار.");
    } else {
        r.sectionId = section->id;
        r.sectionName = section->name;
    }
}

void readSector(Connection& db, FieldReader& in, StudentRow& r)
{
    // Both are reset so a request without a sector id clears any sector on the row.
    r.sectorId.reset();
    r.sectorName.reset();
    auto sectorId = in.integer("transportation_sector_id");
    if (!sectorId)
        return;
    auto sector = SectorRepository(db).find(*sectorId);
    if (!sector) {
        in.errors().add("transportation_sector_id", "القطاع المختار غير موجود، يرجى مزامنة القوائم.");
    } else {
        r.sectorId = sector->id;
        r.sectorName = sector->name;
    }
}

// Academic and health status and the number of installments.
void readSchooling(FieldReader& in, StudentRow& r)
{
    auto academic = in.text("academic_status", 40);
    if (academic && !isAcademicStatus(*academic))
        in.errors().add("academic_status", "الوضع الدراسي غير صالح.");
    // An unsent status becomes "regular"; an invalid one adds an error and is kept as sent.
    r.academicStatus = academic.value_or("regular");
    r.healthStatus = in.text("health_status", 200);

    r.installmentsCount = in.integer("installments_count");
    // Outside 1 to 24 the count is dropped; 30 adds an error and leaves none.
    if (r.installmentsCount && (*r.installmentsCount < 1 || *r.installmentsCount > 24)) {
        in.errors().add("installments_count", "عدد الأقساط يجب أن يكون بين 1 و 24.");
        r.installmentsCount.reset();
    }
}

void readPhones(FieldReader& in, StudentRow& r)
{
    // Each key is paired with a pointer to its row field, so one loop reads and checks all three
    // phones.
    for (auto [key, target] : {std::pair{"landline_phone", &r.landlinePhone},
                               std::pair{"mother_phone", &r.motherPhone},
                               std::pair{"father_phone", &r.fatherPhone}}) {
        *target = in.text(key, 40);
        if (*target && !validPhone(**target))
            in.errors().add(key, "رقم الهاتف غير صالح.");
    }
}

std::optional<Cents> readMoney(FieldReader& in, const std::string& key, Cents maxAmount)
{
    auto value = in.number(key);
    if (!value)
        return std::nullopt;
    auto cents = toCents(*value);
    // toCents giving nothing, or a negative amount, is one error; the bound check comes after.
    if (!cents || *cents < 0) {
        in.errors().add(key, "يجب أن يكون المبلغ رقماً موجباً ضمن الحد المعقول.");
        return std::nullopt;
    }
    if (*cents > maxAmount) {
        // The limit is shown in whole pounds; the default 10,000,000,000 cents prints as
        // 100000000.
        in.errors().add(key, "المبلغ يتجاوز الحد الأعلى المسموح (" + std::to_string(maxAmount / 100) + ").");
        return std::nullopt;
    }
    return cents;
}

// Fees, discount and the net due; transport is charged only to students who
// come by bus.
void readFees(FieldReader& in, const std::string& transportationType, Cents maxAmount, AccountRow& a)
{
    // A missing or rejected amount counts as 0.
    a.baseFee = readMoney(in, "base_amount", maxAmount).value_or(0);
    a.transportFee = readMoney(in, "transport_fees", maxAmount).value_or(0);
    // The sent transport fee is still validated, then zeroed for any type but bus, before the net
    // is computed.
    if (transportationType != "bus")
        a.transportFee = 0;
    a.discountPercent = in.number("discount").value_or(0);
    // The discount is a percent, not cents; a value outside 0 to 100 adds an error and becomes 0.
    if (a.discountPercent < 0 || a.discountPercent > 100) {
        in.errors().add("discount", "الحسم يجب أن يكون نسبة بين 0 و 100.");
        a.discountPercent = 0;
    }
    a.discountReason = in.text("discount_reason", 200);
    a.net = netDue(a.baseFee, a.discountPercent, a.transportFee);
}

} // namespace

bool validStudentId(const std::string& id)
{
    // 1 to 64 bytes of letters, digits or '-'; under the default C locale any byte outside ASCII
    // fails isalnum.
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
    // Turns an empty optional into JSON null and a set one into its value.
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
    // Only keys present in the request replace base values, and a present null overwrites too. For
    // example, a request with only section_id 5 over a base with section "A" sets section to null,
    // so readSection takes section 5's own name.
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
    // The order of the checks is the order of the errors in the answer.
    FieldReader in(fields, errors);
    readNames(in, r);
    readBirthDate(in, r);
    r.gender = readChoice(in, "gender", kGenders, "الجنس غير صالح.", "male");
    r.transportationType = readChoice(in, "transportation_type", kTransportTypes, "نوع المواصلات غير صالح.", "walk");
    // The grade is read before the section because the section must belong to the grade id
    // returned here.
    auto gradeId = readGrade(db, in, r);
    readSection(db, in, r, gradeId);
    readSector(db, in, r);
    readSchooling(in, r);
    readPhones(in, r);
    // The fee limit is read from the settings on every call, and fees come last because they need
    // the transportation type chosen above.
    readFees(in, r.transportationType, loadMaxAmount(db), r.account);
}

} // namespace vestra
