/*
 * Builds the API's JSON for payments, financial accounts, students and installment rows. Each
 * write* function streams one object into a JsonWriter, and the larger objects are built from the
 * smaller ones: a student embeds its account, and the account lists its payments. The *Json
 * functions run those same writers and parse the text back into an ordered_json. Because of this,
 * the tree form keeps the writer's key order and cannot differ from the streamed form. Status,
 * status text and the remaining amount are computed here from the account's net and paid cents.
 */
#include "domain/student_json.h"

namespace vestra {

namespace {

// The field lists are written once, through the writer; the tree forms
// below read that text back for the callers that add to the object.
template <typename Write>
json asTree(Write write)
{
    // The callback fills the writer completely before the text is parsed, so it must write exactly
    // one whole JSON value.
    JsonWriter out(2048);
    write(out);
    return json::parse(out.text());
}

void writeSection(JsonWriter& out, const StudentRow& r)
{
    out.key("section");
    // The section is null only when both id and name are absent. A section with a name but no id
    // still gets an object, with a null id.
    if (r.sectionId || r.sectionName)
        out.beginObject().member("id", r.sectionId).member("name", r.sectionName).endObject();
    else
        out.null();
}

void writeStage(JsonWriter& out, const StudentRow& r)
{
    out.key("stage").beginObject().member("id", r.stageId).member("name", r.stageName).endObject();
}

} // namespace

void writePayment(JsonWriter& out, const PaymentRow& p)
{
    out.beginObject()
        .member("id", p.id)
        .member("financial_account_id", p.accountId)
        .member("amount", toPounds(p.amount))
        .member("payment_date", p.paymentDate)
        .member("created_at", p.createdAt)
        .member("receipt_number", p.receiptNumber)
        // Null unless voided; a voided payment is still listed, and counts
        // in none of the account's figures.
        .member("voided_at", p.voidedAt)
        .member("voided_by", p.voidedBy)
        .member("void_reason", p.voidReason)
        .endObject();
}

void writeAccount(JsonWriter& out, const AccountRow& a, const std::vector<PaymentRow>& payments)
{
    // Status is computed from cents. For example, net 1000 and paid 400 leave 600 remaining, which
    // gives "partial". Net 0 with paid 0 gives "unpaid".
    std::string status = accountStatus(a.net, a.paid);
    out.beginObject()
        .member("id", a.id)
        .member("base_fee", toPounds(a.baseFee))
        .member("transportation_fee", toPounds(a.transportFee))
        .member("discount_percentage", a.discountPercent)
        .member("discount_reason", a.discountReason)
        .member("net_amount", toPounds(a.net))
        .member("paid_amount", toPounds(a.paid))
        .member("remaining_amount", toPounds(a.remaining()))
        .member("status", status)
        .member("status_text", statusText(status))
        .key("payments")
        .beginArray();
    // Every payment passed in is listed, voided ones included, in the order the caller gave them.
    for (const auto& p : payments)
        writePayment(out, p);
    out.endArray().endObject();
}

void writeStudent(JsonWriter& out, const StudentRow& r, const std::vector<PaymentRow>& payments)
{
    const auto& a = r.account;
    out.beginObject()
        .member("id", r.id)
        .member("first_name", r.firstName)
        .member("father_name", r.fatherName)
        .member("grandfather_name", r.grandfatherName)
        .member("last_name", r.lastName)
        .member("mother_name", r.motherName)
        .member("birth_date", r.birthDate)
        .member("gender", r.gender)
        .member("educational_stage_id", r.stageId)
        .member("grade_id", r.gradeId)
        .member("section_id", r.sectionId)
        .member("transportation_sector_id", r.sectorId)
        .member("transportation_type", r.transportationType)
        .member("academic_status", r.academicStatus)
        .member("health_status", r.healthStatus)
        .member("installments_count", r.installmentsCount)
        .member("landline_phone", r.landlinePhone)
        .member("mother_phone", r.motherPhone)
        .member("father_phone", r.fatherPhone)
        .member("teacher", r.teacher)
        .member("payment_status", accountStatus(a.net, a.paid))
        .member("net_amount", toPounds(a.net))
        .member("paid_amount", toPounds(a.paid))
        .member("remaining_amount", toPounds(a.remaining()))
        .member("profile_image", r.photoFile)
        .member("created_at", r.createdAt)
        .member("updated_at", r.updatedAt)
        .member("deleted_at", r.deletedAt);
    // The nested stage, grade, section and sector objects repeat ids already written flat above,
    // and add their names.
    writeStage(out, r);
    out.key("grade")
        .beginObject()
        .member("id", r.gradeId)
        .member("name", r.gradeName)
        .member("educational_stage_id", r.stageId)
        .endObject();
    writeSection(out, r);
    out.key("transportation_sector");
    // The sector object depends only on the id. A sector name without an id is dropped and written
    // as null.
    if (r.sectorId)
        out.beginObject().member("id", *r.sectorId).member("name", r.sectorName).endObject();
    else
        out.null();
    out.key("financial_account");
    writeAccount(out, a, payments);
    out.endObject();
}

void writeInstallment(JsonWriter& out, const StudentRow& r)
{
    const auto& a = r.account;
    std::string status = accountStatus(a.net, a.paid);
    // The top-level id here is the account's id. The student's own id appears under student_id and
    // inside the nested student.
    out.beginObject()
        .member("id", a.id)
        .member("student_id", r.id)
        .member("payment_status", status)
        .member("status_text", statusText(status))
        .member("net_amount", toPounds(a.net))
        .member("paid_amount", toPounds(a.paid))
        .member("remaining_amount", toPounds(a.remaining()))
        .member("grade_name", r.gradeName)
        .key("student")
        .beginObject()
        .member("id", r.id)
        .member("first_name", r.firstName)
        .member("father_name", r.fatherName)
        .member("grandfather_name", r.grandfatherName)
        .member("last_name", r.lastName)
        .key("grade")
        .beginObject()
        .member("id", r.gradeId)
        .member("name", r.gradeName)
        .endObject();
    writeStage(out, r);
    writeSection(out, r);
    // The first endObject closes the nested student and the second closes the installment row.
    // Stage and section are written inside the student object.
    out.endObject().endObject();
}

json paymentJson(const PaymentRow& p)
{
    return asTree([&](JsonWriter& out) { writePayment(out, p); });
}

json accountJson(const AccountRow& a, const std::vector<PaymentRow>& payments)
{
    return asTree([&](JsonWriter& out) { writeAccount(out, a, payments); });
}

json studentJson(const StudentRow& r, const std::vector<PaymentRow>& payments)
{
    return asTree([&](JsonWriter& out) { writeStudent(out, r, payments); });
}

} // namespace vestra
