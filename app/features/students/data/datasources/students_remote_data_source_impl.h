#pragma once

#include "features/students/data/datasources/students_remote_data_source.h"

#include "core/network/http_request.h"
#include "core/network/http_response.h"

#include <memory>

class HttpClient;

class StudentsRemoteDataSourceImpl : public StudentsRemoteDataSource {
public:
    explicit StudentsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client);

    QCoro::Task<StudentsData> getStudents(StudentsFilter filter, int page, QString search,
                                          std::optional<qint64> stageId) override;
    QCoro::Task<> deleteStudent(QString id) override;
    QCoro::Task<> updatePayment(QString paymentId, QString receiptNumber, double amount) override;

private:
    // Sends one request and turns every failure into NoInternetException
    // (unreachable, time-out) or ServerException (the server's words).
    QCoro::Task<HttpResponse> _call(HttpRequest request);

    std::shared_ptr<HttpClient> m_client;
};
