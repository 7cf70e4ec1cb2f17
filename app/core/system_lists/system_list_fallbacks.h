#pragma once

#include "core/network/json.h"

#include <QList>

// The fixed lists the screens show when the stored system list (or the
// filtered list) is empty, for example before the first synchronisation.
// Items are {"id": integer, "name": text}.
namespace SystemListFallbacks {

// The four educational stages (students screen tabs, student form).
QList<Json> stages();

// The grades of one stage for the student form; empty for an unknown stage.
QList<Json> gradesOfStage(qint64 stageId);

// The sections of any grade for the student form: "شعبة 1", "شعبة 2".
QList<Json> sections();

// The grade choices of the system lists administration, one per stage.
QList<Json> gradeChoices();

} // namespace SystemListFallbacks
