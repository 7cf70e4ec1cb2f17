#pragma once

#include "core/error/failures.h"
#include "features/students/domain/entities/students_filter.h"
#include "features/students/domain/repositories/students_data.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The students list, deletion and payment correction, server first with
// the offline cache behind it. Never throws: every operation returns a
// Failure with an Arabic message or its value.
class StudentsRepository {
public:
    virtual ~StudentsRepository() = default;

    // One page of the list that `filter` names; `page` counts from 1; `search` may be
    // empty. Falls back to the cache on any server failure (the answer then
    // says fromCopy; the late payers are the cached students that the kept
    // late-payer conditions count as late); fails only when the cache cannot
    // be read either.
    virtual QCoro::Task<Result<StudentsData>> getStudents(StudentsFilter filter, int page, QString search,
                                                          std::optional<qint64> stageId) = 0;

    // Deletes on the server, then drops the cached row. Once the server
    // confirmed, the result is success even when the cache fails (logged).
    virtual QCoro::Task<Result<Unit>> deleteStudent(QString id) = 0;

    // Corrects one recorded payment on the server; `requestKey` (one per
    // correction dialog, may be empty) goes with every attempt, so the
    // server makes the correction at most once.
    // Voids a recorded payment with the administrator's reason (it stays on
    // record, in no figure); tells the change like a correction.
    virtual QCoro::Task<Result<Unit>> voidPayment(QString paymentId, QString reason, QString requestKey)
    {
        Q_UNUSED(paymentId) Q_UNUSED(reason) Q_UNUSED(requestKey)
        co_return fail(ServerFailure(QStringLiteral("حدث خطأ غير متوقع")));
    }
    virtual QCoro::Task<Result<Unit>> updatePayment(QString paymentId, QString receiptNumber, double amount,
                                                    QString requestKey) = 0;

    // Registers a new student on the server and caches the student the
    // server answered with, which is the result. Once the server accepted,
    // the result is success even when the cache write fails (logged): the
    // student exists.
    virtual QCoro::Task<Result<Student>> addStudent(Student student) = 0;

    // The same for the edit of an existing student.
    virtual QCoro::Task<Result<Student>> updateStudent(Student student) = 0;
};
