#pragma once

#include "features/students/data/datasources/student_photo_remote_data_source.h"

#include <memory>

class HttpClient;

// Fetches photos through the application's HTTP client, so the photo
// request gets what every request gets: the session token (only for the
// school server), the time-outs, the error kinds and the 401 rule.
class StudentPhotoRemoteDataSourceImpl : public StudentPhotoRemoteDataSource {
public:
    explicit StudentPhotoRemoteDataSourceImpl(std::shared_ptr<HttpClient> client);

    QCoro::Task<QByteArray> fetchPhoto(QString address) override;

private:
    std::shared_ptr<HttpClient> m_client;
};
