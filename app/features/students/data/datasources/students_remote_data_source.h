#pragma once

#include "core/network/json.h"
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

    // One page of the whole students list (no filter, no search) for the
    // offline mirror, asking for `perPage` students a page ("per_page"). A
    // server that does not know that parameter answers with its own page
    // size: only the answer's lastPage says how many pages there are. The
    // answer is decoded on a worker thread; the request is quiet (a failed
    // background round writes no line).
    virtual QCoro::Task<StudentsData> getStudentsMirrorPage(int page, int perPage) = 0;

    // GET "/api/students/{id}": one current student with its payments.
    virtual QCoro::Task<Student> getStudent(QString id) = 0;

    virtual QCoro::Task<> deleteStudent(QString id) = 0;

    // Sets the amount and the paper receipt number of a recorded payment.
    virtual QCoro::Task<> updatePayment(QString paymentId, QString receiptNumber, double amount, QString requestKey) = 0;
    // POST /api/payments/{id}/void {"reason"}: the payment stays on record
    // and counts in no figure (an administrator's; the same request key
    // makes a repeated attempt the same void).
    virtual QCoro::Task<> voidPayment(QString paymentId, QString reason, QString requestKey) = 0;

    // Registers a student from its record (Student::toJson): JSON without a
    // photo, a multipart form with the "profile_image" file when
    // "local_image_path" names one. Returns the student the server answered
    // with. An unreadable photo file throws a plain std::runtime_error.
    virtual QCoro::Task<Student> createStudent(Json map) = 0;

    // Edits student `id` the same way (POST with "_method" "PUT"); a photo
    // path that is already a web address is not sent again.
    virtual QCoro::Task<Student> updateStudent(QString id, Json map) = 0;
};
