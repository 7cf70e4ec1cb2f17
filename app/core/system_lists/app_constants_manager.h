#pragma once

#include "core/error/failures.h"
#include "core/network/json.h"
#include "core/system_lists/system_list_item.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

// The school's system lists (stages, grades, sections, transport sectors,
// academic and health statuses, installment options). One synchronisation
// downloads all of them and stores each as JSON text in the preference
// store, so that forms and filters work offline; the getters serve them from
// an in-memory copy. Items are JSON objects {"id", "name"} with the server's
// id as sent (a number or a text); grades add "stage_id", sections
// "grade_id".
//
// Process-wide and never instantiated. The HTTP client and the preference
// store come from the service registry on each use.
class AppConstantsManager {
public:
    AppConstantsManager() = delete;

    // The preference keys of the seven lists.
    static inline const QString stagesKey = QStringLiteral("cached_stages");
    static inline const QString gradesKey = QStringLiteral("cached_grades");
    static inline const QString sectionsKey = QStringLiteral("cached_sections");
    static inline const QString sectorsKey = QStringLiteral("cached_sectors");
    static inline const QString academicKey = QStringLiteral("cached_academic");
    static inline const QString healthKey = QStringLiteral("cached_health");
    static inline const QString installmentsKey = QStringLiteral("cached_installments");

    // Downloads every list (five requests at once), stores the seven lists
    // and empties the in-memory copy. Fails with a ServerFailure whose
    // message is "فشل في مزامنة القوائم من السيرفر: " followed by the cause;
    // a failure before the writes leaves every stored list as it was.
    // `quiet`: the caller drops the failure (start-up), so the HTTP client
    // logs nothing for these requests either.
    static QCoro::Task<Result<Unit>> syncSystemConstants(bool quiet = false);

    // The stored lists, possibly empty; never fail.
    static QList<Json> stages();
    static QList<Json> allGrades();
    static QList<Json> allSections();
    static QList<Json> sectors();
    static QList<Json> academicStatuses();
    static QList<Json> healthStatuses();
    static QList<Json> installmentsOptions();

    // The stored stages as typed items, in order: those whose id is a whole
    // number (4 or "4") and whose name is not blank (trimmed); others are
    // left out.
    static QList<SystemListItem> stageItems();

    // The grades whose "stage_id", and the sections whose "grade_id", equals
    // the given id when both are written as text (2 matches 2 and "2").
    static QList<Json> getGradesByStage(const Json& stageId);
    static QList<Json> getSectionsByGrade(const Json& gradeId);

    // An item's id as text ("" when it has none): how ids are compared.
    static QString idText(const Json& id);

    // Forgets the in-memory copy, so the next read comes from the store.
    // A successful synchronisation does this; tests use it between cases.
    static void clearMemoryCache();

private:
    static QList<Json> _getList(const QString& key);
    static QList<Json> _filterBy(const QString& key, const char* field, const Json& id);

    // Key → list already read from the store.
    static QHash<QString, QList<Json>> _memCache;
};
