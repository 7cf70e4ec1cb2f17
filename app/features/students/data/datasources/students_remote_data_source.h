#pragma once

#include "features/students/domain/entities/students_filter.h"
#include "features/students/domain/repositories/students_data.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The school server's side of the students feature. Every failure is thrown
// as one exception kind of core/error/exceptions.h (NoInternetException or
// ServerException).
class StudentsRemoteDataSource {
public:
    virtual ~StudentsRemoteDataSource() = default;

    // One page of the students list that `filter` names: the late payers
    // come from their own path, a payment filter is sent as "filter".
    virtual QCoro::Task<StudentsData> getStudents(StudentsFilter filter, int page, QString search,
                                                  std::optional<qint64> stageId) = 0;

    virtual QCoro::Task<> deleteStudent(QString id) = 0;

    // Sets the amount and the paper receipt number of a recorded payment.
    virtual QCoro::Task<> updatePayment(QString paymentId, QString receiptNumber, double amount) = 0;

    // createStudent / updateStudent join here with the student form.
};
