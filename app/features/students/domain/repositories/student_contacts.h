#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The parents' telephone numbers of one student.
struct ParentPhones {
    std::optional<QString> father;
    std::optional<QString> mother;

    bool operator==(const ParentPhones&) const = default;
};

// Where a receipt finds the parents' numbers: the student's own record, from
// the offline copy when it holds the student, else from the server. Never
// throws; nothing found is two empty numbers.
class StudentContacts {
public:
    virtual ~StudentContacts() = default;
    virtual QCoro::Task<ParentPhones> parentPhones(QString studentId) = 0;
};
