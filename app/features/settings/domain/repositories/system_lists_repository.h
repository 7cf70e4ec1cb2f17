#pragma once

#include "core/error/failures.h"
#include "core/network/json.h"

#include <QCoroTask>
#include <QString>

// The two system lists the office may change on the server (school sections
// and transport sectors), and the synchronisation of every list. Each
// successful change is followed by a synchronisation, so the stored lists
// show it; a change or a synchronisation that fails gives a Failure. Never
// throws.
class SystemListsRepository {
public:
    enum class EditableList { Sections, Sectors };

    virtual ~SystemListsRepository() = default;

    // Adds an entry named `name`; a section also needs `gradeId` (the grade
    // it belongs to, as the lists hold it) and is made for 30 students.
    virtual QCoro::Task<Result<Unit>> addEntry(EditableList list, QString name, Json gradeId) = 0;
    virtual QCoro::Task<Result<Unit>> removeEntry(EditableList list, qint64 id) = 0;
    virtual QCoro::Task<Result<Unit>> syncSystemConstants() = 0;
};
