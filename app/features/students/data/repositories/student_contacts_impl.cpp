/*
 * Looks up a student's father and mother phone numbers, reading the local cache first and the
 * remote source only when the cache gave no student. Any failure along the way ends in an empty
 * ParentPhones rather than an error.
 */
#include "features/students/data/repositories/student_contacts_impl.h"

#include "core/utils/logging.h"
#include "features/students/data/datasources/students_local_data_source.h"
#include "features/students/data/datasources/students_remote_data_source.h"

StudentContactsImpl::StudentContactsImpl(std::shared_ptr<StudentsRemoteDataSource> remote,
                                         std::shared_ptr<StudentsLocalDataSource> local)
    : m_remote(std::move(remote)), m_local(std::move(local))
{
}

QCoro::Task<ParentPhones> StudentContactsImpl::parentPhones(QString studentId)
{
    // An empty id consults neither source.
    if (studentId.isEmpty())
        co_return ParentPhones{};
    std::optional<Student> student;
    try {
        student = co_await m_local->getCachedStudent(studentId);
    } catch (const std::exception& error) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] the cached student could not be read:" << error.what();
    }
    // This is reached with no student both when the cache lacked it and when its read threw, so a
    // broken cache still falls back to the server.
    if (!student) {
        try {
            // Unlike the cache read, every exception is swallowed here, including ones not derived
            // from std::exception.
            student = co_await m_remote->getStudent(studentId);
        } catch (...) {
            qCInfo(lcStudents).noquote() << "ℹ️ [Students] the parents' numbers are not at hand";
        }
    }
    if (!student)
        co_return ParentPhones{};
    co_return ParentPhones{student->fatherPhone, student->motherPhone};
}
