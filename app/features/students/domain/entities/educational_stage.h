#pragma once

#include <QList>
#include <QString>

// The school's educational stages. Every screen that names a stage uses this
// table; the students screen also uses it as its fallback list of stage tabs.
struct EducationalStage {
    qint64 id;
    QString name;

    bool operator==(const EducationalStage&) const = default;
};

// 1 "روضة", 2 "ابتدائي", 3 "إعدادي", 4 "ثانوي", in that order.
const QList<EducationalStage>& educationalStages();

// The stage's name, or "غير محدد" for an id outside the table.
QString educationalStageName(qint64 stageId);
