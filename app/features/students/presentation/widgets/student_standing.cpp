/*
 * Computes a student's fee standing for the cards (net due, balance, status label and colour tone)
 * and supplies the section text and subtitle the cards print. The two colour functions map a tone
 * to its text shade and its background shade.
 */
#include "features/students/presentation/widgets/student_standing.h"

#include "features/students/domain/entities/educational_stage.h"
#include "features/students/domain/entities/student.h"

StudentStanding StudentStanding::of(const Student& student)
{
    StudentStanding standing;
    const double baseFee = student.baseFee.value_or(0);
    const double transportFee = student.transportFee.value_or(0);
    const double discount = student.discount.value_or(0);
    // Absent fees count as 0. Example: base 1000, discount 10, transport 200 gives 1000 − 100 +
    // 200 = 1100, unless the stored net amount is above 0.
    standing.netDue = student.netAmount > 0 ? student.netAmount
                                            : baseFee - discount / 100 * baseFee + transportFee;
    standing.balance = standing.netDue - student.paidAmount;

    // The tone depends only on these two flags, not on the credit check. A credit with a positive
    // net due is therefore Green.
    const bool settled = standing.balance <= 0 && standing.netDue > 0;
    const bool partly = student.paidAmount > 0 && standing.balance > 0;
    if (standing.balance < 0)
        standing.status = QStringLiteral("رصيد إضافي");
    else if (settled)
        standing.status = QStringLiteral("مسدّد بالكامل");
    else if (partly)
        standing.status = QStringLiteral("مسدّد جزئياً");
    else
        standing.status = QStringLiteral("لم يسدّد");
    standing.tone = settled ? Tone::Green : partly ? Tone::Orange : Tone::Red;
    return standing;
}

// Red falls out of the switch to the shared final return.
QColor StudentStanding::strongColor(Tone tone)
{
    switch (tone) {
    case Tone::Green:
        return {0x2E, 0x7D, 0x32};
    case Tone::Orange:
        return {0xE6, 0x51, 0x00};
    case Tone::Red:
        break;
    }
    return {0xC6, 0x28, 0x28};
}

QColor StudentStanding::lightColor(Tone tone)
{
    switch (tone) {
    case Tone::Green:
        return {0xE8, 0xF5, 0xE9};
    case Tone::Orange:
        return {0xFF, 0xF3, 0xE0};
    case Tone::Red:
        break;
    }
    return {0xFF, 0xEB, 0xEE};
}

QString studentSectionText(const std::optional<QString>& sectionName)
{
    // The blank check trims the name, but a name that passes is used untrimmed.
    if (!sectionName || sectionName->trimmed().isEmpty())
        return QStringLiteral("غير محدد");
    if (sectionName->contains(QStringLiteral("شعبة")))
        return *sectionName;
    return QStringLiteral("شعبة ") + *sectionName;
}

QString studentCardSubtitle(const Student& student)
{
    return student.gradeName() + QStringLiteral(" - ") + studentSectionText(student.sectionName)
        + QStringLiteral(" · مرحلة ") + educationalStageName(student.stageId);
}
