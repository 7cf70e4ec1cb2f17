/*
 * Fixed lists for the screens when nothing is kept. The grade ids run on across stages (1–3, 4–9,
 * 10–12, 13–15), and gradeChoices offers the first grade of each stage under those same ids.
 */
#include "features/system_lists/domain/entities/system_list_fallbacks.h"

namespace SystemListFallbacks {

QList<SystemListItem> stages()
{
    return {{1, QStringLiteral("روضة")}, {2, QStringLiteral("ابتدائي")}, {3, QStringLiteral("إعدادي")},
            {4, QStringLiteral("ثانوي")}};
}

QList<SystemListItem> stagesOf(const SystemLists& lists)
{
    // The fixed stages are used only when the kept list is entirely empty, never to fill gaps in
    // it.
    return lists.stages.isEmpty() ? stages() : lists.stages;
}

QList<GradeItem> gradesOfStage(qint64 stageId)
{
    const auto grade = [stageId](qint64 id, const char* name) { return GradeItem{id, QString::fromUtf8(name), stageId}; };
    switch (stageId) {
    case 1:
        return {grade(1, "فئة أولى"), grade(2, "فئة ثانية"), grade(3, "فئة ثالثة")};
    case 2:
        return {grade(4, "أول"), grade(5, "ثاني"), grade(6, "ثالث"),
                grade(7, "رابع"), grade(8, "خامس"), grade(9, "سادس")};
    case 3:
        return {grade(10, "سابع"), grade(11, "ثامن"), grade(12, "تاسع")};
    case 4:
        return {grade(13, "عاشر"), grade(14, "حادي عشر"), grade(15, "ثاني عشر")};
    // For example, stage 0 or 5 has no fixed grades.
    default:
        return {};
    }
}

QList<SectionItem> sections()
{
    return {{1, QStringLiteral("شعبة 1"), 0}, {2, QStringLiteral("شعبة 2"), 0}};
}

QList<SystemListItem> gradeChoices()
{
    return {{1, QStringLiteral("فئة أولى - روضة")}, {4, QStringLiteral("أول - ابتدائي")},
            {10, QStringLiteral("سابع - إعدادي")}, {13, QStringLiteral("عاشر - ثانوي")}};
}

} // namespace SystemListFallbacks
