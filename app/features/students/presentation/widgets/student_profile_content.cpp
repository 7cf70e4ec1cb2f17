/*
 * Builds everything the student profile shows from one Student record and the cached system lists,
 * in a single pass through of(). The unnamed-namespace helpers each turn one raw value into its
 * shown form: the standing text, gender, a phone line, a payment row or a voided row. of() works
 * out the fee figures first, because the standing, the chips, the three boxes and the financial
 * lines all read them. The two exported text helpers are also called by of().
 */
#include "features/students/presentation/widgets/student_profile_content.h"

#include "features/students/domain/entities/educational_stage.h"
#include "features/students/domain/entities/payment_entry.h"
#include "features/students/domain/entities/student.h"
#include "features/students/presentation/widgets/student_standing.h"
#include "shared/formatters/number_formats.h"
#include "shared/formatters/payment_date_format.h"

#include <cmath>

namespace {

const QString kNone = QStringLiteral("لا يوجد");
const QString kUnavailable = QStringLiteral("غير متوفر");

// The checks run in this order: a credit first, then fully paid (nothing left and something was
// due), then any payment at all, else unpaid. Example: net due 1000 and paid 1200 give a balance
// of −200, which takes the first label. Net due 0 and paid 0 give a balance of 0, which fails the
// second check because net due is not above 0, so the result is unpaid.
QString standingOf(double balance, double netDue, double paid)
{
    if (balance < 0)
        return QStringLiteral("له رصيد إضافي");
    if (balance <= 0 && netDue > 0)
        return QStringLiteral("مسدّد بالكامل");
    if (paid > 0)
        return QStringLiteral("مسدّد جزئياً");
    return QStringLiteral("لم يسدّد");
}

// Only the exact values "female" and "male" map to a word. An absent optional compares unequal, so
// it shows "-", and so does any other value.
QString genderText(const std::optional<QString>& gender)
{
    if (gender == QStringLiteral("female"))
        return QStringLiteral("أنثى");
    if (gender == QStringLiteral("male"))
        return QStringLiteral("ذكر");
    return QStringLiteral("-");
}

// A missing or blank number shows kUnavailable with isPhone false, so the line is not tappable. A
// present number keeps its stored, untrimmed text.
ProfileInfoLine phoneLine(const QString& label, const std::optional<QString>& phone)
{
    if (!phone || phone->trimmed().isEmpty())
        return {label, kUnavailable, false};
    return {label, *phone, true};
}

// The stored entry is kept verbatim so a correction can find it again. A missing date is formatted
// from an empty string. The amount is truncated towards zero before formatting, so 1250.9 shows as
// 1250.
ProfilePaymentRow paymentRow(const QString& entry)
{
    const PaymentEntry payment = PaymentEntry::parse(entry);
    ProfilePaymentRow row;
    row.entry = entry;
    row.date = formatPaymentDate(payment.date.value_or(QString()));
    // The receipt is set only for a non-empty number that is not the "بدون رقم" placeholder, so it
    // stays absent otherwise.
    if (payment.receiptNumber && !payment.receiptNumber->isEmpty()
        && *payment.receiptNumber != QStringLiteral("بدون رقم"))
        row.receipt = QStringLiteral("إيصال رقم: ") + *payment.receiptNumber;
    row.amount = NumberFormats::withCurrency(std::trunc(payment.amount));
    return row;
}

// Uses the same receipt and amount rules as paymentRow, except that the receipt stays an empty
// string rather than absent. A blank reason becomes "-" after the prefix.
ProfileVoidedRow voidedRow(const VoidedPayment& payment)
{
    ProfileVoidedRow row;
    row.date = formatPaymentDate(payment.date);
    if (!payment.receiptNumber.isEmpty() && payment.receiptNumber != QStringLiteral("بدون رقم"))
        row.receipt = QStringLiteral("إيصال رقم: ") + payment.receiptNumber;
    row.amount = NumberFormats::withCurrency(std::trunc(payment.amount));
    row.reason = QStringLiteral("ملغاة: ") + (payment.reason.trimmed().isEmpty() ? QStringLiteral("-") : payment.reason.trimmed());
    return row;
}

} // namespace

StudentProfileContent StudentProfileContent::of(const Student& student, const SystemLists& lists)
{
    using NumberFormats::amount;
    StudentProfileContent content;
    const double baseFee = student.baseFee.value_or(0);
    const double transportFee = student.transportFee.value_or(0);
    const double discount = student.discount.value_or(0);
    // The discount is a percentage of the base fee only, and transport is never discounted.
    // Example: a base of 1000 with a discount of 10 gives 100.
    content.discountValue = discount / 100 * baseFee;
    // A positive stored net amount wins. Otherwise, with base 1000, discount value 100 and
    // transport 200, net due is 1000 − 100 + 200 = 1100.
    content.netDue = student.netAmount > 0 ? student.netAmount : baseFee - content.discountValue + transportFee;
    content.balance = content.netDue - student.paidAmount;
    content.standing = standingOf(content.balance, content.netDue, student.paidAmount);

    // Stage id 1 gets no class line, so classLine stays empty.
    if (student.stageId != 1) {
        content.classLine = QStringLiteral("الصف ") + student.gradeName() + QStringLiteral(" - ")
                            + studentSectionText(student.sectionName) + QStringLiteral(" · مرحلة ")
                            + educationalStageName(student.stageId);
    }
    content.chips = {content.standing, genderText(student.gender)};
    if (student.transportationType == QStringLiteral("bus"))
        content.chips.append(QStringLiteral("🚌 باص"));

    content.netDueText = amount(content.netDue);
    content.paidText = amount(student.paidAmount);
    // A credit shows its absolute value behind a "-": a balance of −250 shows as "-" followed by
    // amount(250). Only a positive balance takes owedColor; zero and credits use settledColor.
    const bool credit = content.balance < 0;
    content.balanceLabel = credit ? QStringLiteral("رصيد لصالحه") : QStringLiteral("المتبقي");
    content.balanceText = credit ? QStringLiteral("-") + amount(std::abs(content.balance)) : amount(content.balance);
    content.balanceColor = content.balance > 0 ? owedColor : settledColor;

    content.personal = {
        {QStringLiteral("الاسم الكامل"), student.fullName()},
        {QStringLiteral("اسم الأم"), student.motherName.value_or(QStringLiteral("-"))},
        {QStringLiteral("المواليد"), student.displayBirthDate()},
        {QStringLiteral("الوضع الصحي"), profileHealthStatusText(student.healthStatus, lists)},
        {QStringLiteral("القطاع"), profileSectorText(student, lists)},
    };
    content.contact = {
        phoneLine(QStringLiteral("هاتف المنزل"), student.landlinePhone),
        phoneLine(QStringLiteral("جوال الأم"), student.motherPhone),
        phoneLine(QStringLiteral("جوال الأب"), student.fatherPhone),
    };
    content.financial = {
        {QStringLiteral("المبلغ الأساسي"), amount(baseFee)},
        {QStringLiteral("رسوم النقل"), transportFee > 0 ? amount(transportFee) : kNone},
        {QStringLiteral("الحسم"), discount > 0 ? QStringLiteral("%") + amount(discount) + QStringLiteral(" (قيمة: ")
                                                    + amount(content.discountValue) + QStringLiteral(")")
                                              : kNone},
        {QStringLiteral("إجمالي المطلوب"), content.netDueText},
    };
    // Payments keep their stored order. An absent list adds no rows.
    for (const QString& entry : student.payments.value_or(QStringList()))
        content.payments.append(paymentRow(entry));
    for (const VoidedPayment& payment : student.voidedPayments)
        content.voided.append(voidedRow(payment));
    return content;
}

// An absent value gives "-". An id the lists do not know falls back to the raw value.
QString profileHealthStatusText(const std::optional<QString>& value, const SystemLists& lists)
{
    if (!value)
        return QStringLiteral("-");
    return lists.healthStatusName(*value).value_or(*value);
}

QString profileSectorText(const Student& student, const SystemLists& lists)
{
    const auto& name = student.transportSectorName;
    // The stored name is used only when it is present, non-empty and not the literal text "null".
    // Otherwise the sector id is looked up, and an unknown id becomes "قطاع رقم <id>".
    if (name && !name->isEmpty() && *name != QStringLiteral("null"))
        return *name;
    if (!student.transportSectorId)
        return QStringLiteral("-");
    return lists.sectorName(*student.transportSectorId)
        .value_or(QStringLiteral("قطاع رقم ") + QString::number(*student.transportSectorId));
}
