/*
 * Lookup helpers for SystemLists. Each one scans its list in order: the filters collect every
 * entry with a given parent id, and the name lookups return the first entry whose id or code
 * matches.
 */
#include "features/system_lists/domain/entities/system_lists.h"

namespace {

template <typename Item, typename Key, typename KeyOf>
std::optional<QString> nameIn(const QList<Item>& items, const Key& key, KeyOf keyOf)
{
    for (const Item& item : items) {
        // When ids repeat, the first entry in list order gives the name.
        if (keyOf(item) == key)
            return item.name;
    }
    return std::nullopt;
}

} // namespace

QList<GradeItem> SystemLists::gradesOfStage(qint64 stageId) const
{
    QList<GradeItem> matching;
    for (const GradeItem& grade : grades) {
        if (grade.stageId == stageId)
            matching.append(grade);
    }
    return matching;
}

QList<SectionItem> SystemLists::sectionsOfGrade(qint64 gradeId) const
{
    QList<SectionItem> matching;
    for (const SectionItem& section : sections) {
        // A gradeId of 0 also matches sections whose grade reference could not be read, because
        // referenceOf stores those as 0.
        if (section.gradeId == gradeId)
            matching.append(section);
    }
    return matching;
}

std::optional<QString> SystemLists::stageName(qint64 id) const
{
    return nameIn(stages, id, [](const SystemListItem& item) { return item.id; });
}

std::optional<QString> SystemLists::sectorName(qint64 id) const
{
    return nameIn(sectors, id, [](const SystemListItem& item) { return item.id; });
}

std::optional<QString> SystemLists::healthStatusName(const QString& code) const
{
    return nameIn(healthStatuses, code, [](const StatusItem& item) { return item.code; });
}
