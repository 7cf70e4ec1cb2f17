#pragma once

#include "features/students/domain/repositories/students_repository.h"

#include <memory>

class StudentsLocalDataSource;
class StudentsRemoteDataSource;

class StudentsRepositoryImpl : public StudentsRepository {
public:
    StudentsRepositoryImpl(std::shared_ptr<StudentsRemoteDataSource> remote,
                           std::shared_ptr<StudentsLocalDataSource> local);

    QCoro::Task<Result<StudentsData>> getStudents(StudentsFilter filter, int page, QString search,
                                                  std::optional<qint64> stageId) override;
    QCoro::Task<Result<Unit>> deleteStudent(QString id) override;
    QCoro::Task<Result<Unit>> updatePayment(QString paymentId, QString receiptNumber, double amount) override;

private:
    std::shared_ptr<StudentsRemoteDataSource> m_remote;
    std::shared_ptr<StudentsLocalDataSource> m_local;
};
