/*
 * A fixed table of four stages, built once on first use and returned by reference. Name lookup is
 * a linear scan of that table by id.
 */
#include "features/students/domain/entities/educational_stage.h"

const QList<EducationalStage>& educationalStages()
{
    static const QList<EducationalStage> stages = {
        {1, QStringLiteral("روضة")},
        {2, QStringLiteral("ابتدائي")},
        {3, QStringLiteral("إعدادي")},
        {4, QStringLiteral("ثانوي")},
    };
    return stages;
}

QString educationalStageName(qint64 stageId)
{
    for (const EducationalStage& stage : educationalStages()) {
        if (stage.id == stageId)
            return stage.name;
    }
    // Any id not in the table, including 0 or a negative id, gets this text.
    return QStringLiteral("غير محدد");
}
