#pragma once

#include "features/students/data/datasources/students_remote_data_source.h"

#include "core/network/http_request.h"
#include "core/network/http_response.h"

#include <chrono>
#include <memory>

class HttpClient;

class StudentsRemoteDataSourceImpl : public StudentsRemoteDataSource {
public:
    explicit StudentsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client);

    // The server's "filter" value of a payment filter; none for the full
    // list and the late payers (which have their own path).
    static std::optional<QString> filterParameter(StudentsFilter filter);

    QCoro::Task<StudentsData> getStudents(StudentsFilter filter, int page, QString search,
                                          std::optional<qint64> stageId) override;
    QCoro::Task<StudentsData> getStudentsMirrorPage(int page, int perPage) override;
    QCoro::Task<Student> getStudent(QString id) override;
    QCoro::Task<> deleteStudent(QString id) override;
    QCoro::Task<> updatePayment(QString paymentId, QString receiptNumber, double amount, QString requestKey) override;
    QCoro::Task<> voidPayment(QString paymentId, QString reason, QString requestKey) override;
    QCoro::Task<Student> createStudent(Json map) override;
    QCoro::Task<Student> updateStudent(QString id, Json map) override;

    // The send and receive time-outs of a registration or an edit (a photo
    // goes up with it).
    static constexpr std::chrono::seconds saveTimeout{120};

    // The name the photo file is sent under: the part of `path` after its
    // last "/" or backslash, so both kinds of path give the bare name.
    static QString _uploadFileName(const QString& path);

private:
    // POSTs a student's record to `path` (JSON, or multipart with its photo
    // when `photoPath` names a file on this computer) and reads the answer.
    QCoro::Task<Student> _saveStudent(QString path, Json map, QString photoPath);

    // Sends one request and turns every failure into NoInternetException
    // (unreachable, time-out) or ServerException (the server's words).
    QCoro::Task<HttpResponse> _call(HttpRequest request);

    std::shared_ptr<HttpClient> m_client;
};
