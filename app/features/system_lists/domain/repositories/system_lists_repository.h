#pragma once

#include "core/error/failures.h"
#include "features/system_lists/domain/entities/system_lists.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// The school's system lists: the copy kept on this device (so forms and
// filters work offline), its synchronisation from the server, and the two
// lists the office may change on the server (school sections and transport
// sectors). Each successful change is followed by a synchronisation, so the
// kept lists show it. Never throws: failures come back as a Failure.
class SystemListsRepository : public QObject {
    Q_OBJECT
public:
    enum class EditableList { Sections, Sectors };

    using QObject::QObject;
    ~SystemListsRepository() override = default;

    // The kept lists (empty lists before the first synchronisation).
    virtual SystemLists lists() const = 0;

    // Downloads every list and keeps it. A failure leaves the kept lists as
    // they were; its message is "فشل في مزامنة القوائم من السيرفر: "
    // followed by the cause. `quiet`: the caller drops the failure
    // (start-up), so nothing is logged for these requests either.
    virtual QCoro::Task<Result<Unit>> synchronise(bool quiet = false) = 0;

    // Adds an entry named `name`; a section also needs `gradeId` (the grade
    // it belongs to) and is made for 30 students.
    virtual QCoro::Task<Result<Unit>> addEntry(EditableList list, QString name, qint64 gradeId) = 0;
    virtual QCoro::Task<Result<Unit>> removeEntry(EditableList list, qint64 id) = 0;

Q_SIGNALS:
    // The kept lists were replaced by a synchronisation.
    void changed();
};
