#include "domain/student_json.h"

namespace vestra {

json paymentJson(const PaymentRow& p)
{
    return {{"id", p.id},
            {"financial_account_id", p.accountId},
            {"amount", toPounds(p.amount)},
            {"payment_date", p.paymentDate},
            {"created_at", p.createdAt},
            {"receipt_number", p.receiptNumber}};
}

json accountJson(const AccountRow& a, const std::vector<PaymentRow>& payments)
{
    std::string status = accountStatus(a.net, a.paid);
    json list = json::array();
    for (const auto& p : payments)
        list.push_back(paymentJson(p));
    return {{"id", a.id},
            {"base_fee", toPounds(a.baseFee)},
            {"transportation_fee", toPounds(a.transportFee)},
            {"discount_percentage", a.discountPercent},
            {"discount_reason", orNull(a.discountReason)},
            {"net_amount", toPounds(a.net)},
            {"paid_amount", toPounds(a.paid)},
            {"remaining_amount", toPounds(a.remaining())},
            {"status", status},
            {"status_text", statusText(status)},
            {"payments", std::move(list)}};
}

json studentJson(const StudentRow& r, const std::vector<PaymentRow>& payments)
{
    const auto& a = r.account;
    json section = nullptr;
    if (r.sectionId || r.sectionName)
        section = {{"id", orNull(r.sectionId)}, {"name", orNull(r.sectionName)}};
    json sector = nullptr;
    if (r.sectorId)
        sector = {{"id", *r.sectorId}, {"name", orNull(r.sectorName)}};
    return {{"id", r.id},
            {"first_name", r.firstName},
            {"father_name", orNull(r.fatherName)},
            {"grandfather_name", orNull(r.grandfatherName)},
            {"last_name", orNull(r.lastName)},
            {"mother_name", orNull(r.motherName)},
            {"birth_date", orNull(r.birthDate)},
            {"gender", r.gender},
            {"educational_stage_id", r.stageId},
            {"grade_id", r.gradeId},
            {"section_id", orNull(r.sectionId)},
            {"transportation_sector_id", orNull(r.sectorId)},
            {"transportation_type", r.transportationType},
            {"academic_status", r.academicStatus},
            {"health_status", orNull(r.healthStatus)},
            {"installments_count", orNull(r.installmentsCount)},
            {"landline_phone", orNull(r.landlinePhone)},
            {"mother_phone", orNull(r.motherPhone)},
            {"father_phone", orNull(r.fatherPhone)},
            {"teacher", orNull(r.teacher)},
            {"payment_status", accountStatus(a.net, a.paid)},
            {"net_amount", toPounds(a.net)},
            {"paid_amount", toPounds(a.paid)},
            {"remaining_amount", toPounds(a.remaining())},
            {"profile_image", orNull(r.photoFile)},
            {"created_at", r.createdAt},
            {"updated_at", r.updatedAt},
            {"deleted_at", orNull(r.deletedAt)},
            {"stage", {{"id", r.stageId}, {"name", r.stageName}}},
            {"grade", {{"id", r.gradeId}, {"name", r.gradeName}, {"educational_stage_id", r.stageId}}},
            {"section", std::move(section)},
            {"transportation_sector", std::move(sector)},
            {"financial_account", accountJson(a, payments)}};
}

json installmentJson(const StudentRow& r)
{
    const auto& a = r.account;
    std::string status = accountStatus(a.net, a.paid);
    json section = nullptr;
    if (r.sectionId || r.sectionName)
        section = {{"id", orNull(r.sectionId)}, {"name", orNull(r.sectionName)}};
    return {{"id", a.id},
            {"student_id", r.id},
            {"payment_status", status},
            {"status_text", statusText(status)},
            {"net_amount", toPounds(a.net)},
            {"paid_amount", toPounds(a.paid)},
            {"remaining_amount", toPounds(a.remaining())},
            {"grade_name", r.gradeName},
            {"student",
             {{"id", r.id},
              {"first_name", r.firstName},
              {"father_name", orNull(r.fatherName)},
              {"grandfather_name", orNull(r.grandfatherName)},
              {"last_name", orNull(r.lastName)},
              {"grade", {{"id", r.gradeId}, {"name", r.gradeName}}},
              {"stage", {{"id", r.stageId}, {"name", r.stageName}}},
              {"section", std::move(section)}}}};
}

} // namespace vestra
