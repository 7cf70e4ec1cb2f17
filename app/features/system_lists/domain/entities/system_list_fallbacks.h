#pragma once

#include "features/system_lists/domain/entities/system_lists.h"

// The fixed lists the screens show when the stored system list (or the
// filtered list) is empty, for example before the first synchronisation.
namespace SystemListFallbacks {

// The four educational stages (stage tabs, student form).
QList<SystemListItem> stages();

// The kept stages, or the four fixed ones when none are kept.
QList<SystemListItem> stagesOf(const SystemLists& lists);

// The grades of one stage for the student form; empty for an unknown stage.
QList<GradeItem> gradesOfStage(qint64 stageId);

// The sections of any grade for the student form: "شعبة 1", "شعبة 2"
// (grade id 0: they stand for every grade).
QList<SectionItem> sections();

// The grade choices of the system lists administration, one per stage:
// id and "grade - stage".
QList<SystemListItem> gradeChoices();

} // namespace SystemListFallbacks
