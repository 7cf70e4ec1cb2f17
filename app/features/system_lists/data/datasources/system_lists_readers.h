#pragma once

#include "core/network/json.h"
#include "features/system_lists/domain/entities/system_lists.h"

#include <QString>

#include <stdexcept>

// The system lists in their two written forms: the server's answers and the
// copy kept in the preference store.
namespace SystemListsReaders {

// An answer that does not have the expected shape.
class AnswerShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The five answers of a synchronisation, in the order of `paths()`, read into
// the seven lists. Throws AnswerShapeError on an answer of the wrong shape.
// Entries without a usable id (a whole number, or a word for the statuses)
// or without a name are left out.
const QList<QString>& paths();
SystemLists fromAnswers(const QList<Json>& bodies);

// The kept copy: seven preference keys, each holding a JSON array of
// {"id", "name"} (grades add "stage_id", sections "grade_id"). A key whose
// text cannot be read gives an empty list.
struct StoredList {
    QString key;
    QString text;
};
QList<StoredList> toStored(const SystemLists& lists);
QList<QString> storedKeys();
// The lists from the stored texts of their keys (a key not given reads as
// an empty list).
SystemLists fromStoredTexts(const QList<StoredList>& stored);

} // namespace SystemListsReaders
