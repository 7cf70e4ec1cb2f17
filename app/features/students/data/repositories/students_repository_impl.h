#pragma once

#include "features/students/domain/repositories/students_repository.h"

#include <memory>

class DataChanges;
class SettingsRepository;
class StudentsLocalDataSource;
class StudentsRemoteDataSource;

class StudentsRepositoryImpl : public StudentsRepository {
public:
    // `changes` (optional) is told of every write the server accepted;
    // `settings` (optional) gives the kept late-payer conditions the offline
    // late payers list is chosen by (the defaults without it).
    StudentsRepositoryImpl(std::shared_ptr<StudentsRemoteDataSource> remote,
                           std::shared_ptr<StudentsLocalDataSource> local,
                           std::shared_ptr<DataChanges> changes = nullptr,
                           std::shared_ptr<SettingsRepository> settings = nullptr);

    QCoro::Task<Result<StudentsData>> getStudents(StudentsFilter filter, int page, QString search,
                                                  std::optional<qint64> stageId) override;
    QCoro::Task<Result<Unit>> deleteStudent(QString id) override;
    QCoro::Task<Result<Unit>> updatePayment(QString paymentId, QString receiptNumber, double amount,
                                            QString requestKey) override;
    QCoro::Task<Result<Unit>> voidPayment(QString paymentId, QString reason, QString requestKey) override;
    QCoro::Task<Result<Student>> addStudent(Student student) override;
    QCoro::Task<Result<Student>> updateStudent(Student student) override;

private:
    // Awaits a registration or an edit, caches the student the server
    // answered with (a failed cache write is logged only) and tells the
    // change.
    QCoro::Task<Result<Student>> _save(QCoro::Task<Student> request);
    // Awaits a correction or a void of a payment; once the server accepted,
    // tells the change.
    QCoro::Task<Result<Unit>> _changePayment(QCoro::Task<> request, QString paymentId);

    std::shared_ptr<StudentsRemoteDataSource> m_remote;
    std::shared_ptr<StudentsLocalDataSource> m_local;
    std::shared_ptr<DataChanges> m_changes;
    std::shared_ptr<SettingsRepository> m_settings;
};
