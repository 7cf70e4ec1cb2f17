#pragma once

#include <QList>
#include <QString>

#include <optional>

// One entry of a system list whose ids are whole numbers: a stage, a
// transport sector, an installment count.
struct SystemListItem {
    qint64 id = 0;
    QString name;

    bool operator==(const SystemListItem&) const = default;
};

// A grade and the stage it belongs to.
struct GradeItem {
    qint64 id = 0;
    QString name;
    qint64 stageId = 0;

    bool operator==(const GradeItem&) const = default;
};

// A school section and the grade it belongs to.
struct SectionItem {
    qint64 id = 0;
    QString name;
    qint64 gradeId = 0;

    bool operator==(const SectionItem&) const = default;
};

// An entry of a list whose ids are words ("regular", "healthy"): the
// academic and health statuses.
struct StatusItem {
    QString code;
    QString name;

    bool operator==(const StatusItem&) const = default;
};

// The school's system lists, as the server last sent them. Every list may be
// empty (before the first synchronisation).
struct SystemLists {
    QList<SystemListItem> stages;
    QList<GradeItem> grades;
    QList<SectionItem> sections;
    QList<SystemListItem> sectors;
    QList<StatusItem> academicStatuses;
    QList<StatusItem> healthStatuses;
    QList<SystemListItem> installmentOptions;

    QList<GradeItem> gradesOfStage(qint64 stageId) const;
    QList<SectionItem> sectionsOfGrade(qint64 gradeId) const;

    // The name of the entry with this id or code; nothing when the list
    // has no such entry.
    std::optional<QString> stageName(qint64 id) const;
    std::optional<QString> sectorName(qint64 id) const;
    std::optional<QString> healthStatusName(const QString& code) const;

    bool operator==(const SystemLists&) const = default;
};
