#pragma once

#include "features/students/domain/repositories/student_contacts.h"

#include <memory>

class StudentsLocalDataSource;
class StudentsRemoteDataSource;

// The parents' numbers from the cached student, else from the server's
// record of it; a failure of either is logged and answered with nothing.
class StudentContactsImpl : public StudentContacts {
public:
    StudentContactsImpl(std::shared_ptr<StudentsRemoteDataSource> remote,
                        std::shared_ptr<StudentsLocalDataSource> local);

    QCoro::Task<ParentPhones> parentPhones(QString studentId) override;

private:
    std::shared_ptr<StudentsRemoteDataSource> m_remote;
    std::shared_ptr<StudentsLocalDataSource> m_local;
};
