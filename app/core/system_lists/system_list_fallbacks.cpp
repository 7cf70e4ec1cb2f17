/*
 * Builds the fixed id/name lists the screens fall back on, making each list afresh on every call
 * through the item helper, so a caller may change what it gets. Grade ids run on across stages
 * from 1 to 15, so one grade id names one grade whatever its stage.
 */
#include "core/system_lists/system_list_fallbacks.h"

namespace {

Json item(qint64 id, const char* name)
{
    // Every fallback entry has exactly these two members: an integer id and a text name.
    return Json{{"id", id}, {"name", name}};
}

} // namespace

namespace SystemListFallbacks {

QList<Json> stages()
{
    return {item(1, "روضة"), item(2, "ابتدائي"), item(3, "إعدادي"), item(4, "ثانوي")};
}

QList<Json> gradesOfStage(qint64 stageId)
{
    // Stage ids are the ones stages() gives (1 to 4), and grades are numbered on from the previous
    // stage: stage 2 starts at 4 because stage 1 ends at 3.
    switch (stageId) {
    case 1:
        return {item(1, "فئة أولى"), item(2, "فئة ثانية"), item(3, "فئة ثالثة")};
    case 2:
        return {item(4, "أول"), item(5, "ثاني"), item(6, "ثالث"),
                item(7, "رابع"), item(8, "خامس"), item(9, "سادس")};
    case 3:
        return {item(10, "سابع"), item(11, "ثامن"), item(12, "تاسع")};
    case 4:
        return {item(13, "عاشر"), item(14, "حادي عشر"), item(15, "ثاني عشر")};
    // Any other stage id, including 0, gives an empty list.
    default:
        return {};
    }
}

QList<Json> sections()
{
    return {item(1, "شعبة 1"), item(2, "شعبة 2")};
}

QList<Json> gradeChoices()
{
    // Each choice is the first grade of its stage and keeps that grade's id from gradesOfStage (1,
    // 4, 10, 13).
    return {item(1, "فئة أولى - روضة"), item(4, "أول - ابتدائي"), item(10, "سابع - إعدادي"),
            item(13, "عاشر - ثانوي")};
}

} // namespace SystemListFallbacks
