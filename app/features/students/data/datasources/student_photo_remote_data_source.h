#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Student photos on the server (GET "/api/students/photo/" + id, or a full
// address the server handed out).
class StudentPhotoRemoteDataSource {
public:
    virtual ~StudentPhotoRemoteDataSource() = default;

    // The undecoded bytes of the photo at `address`. Throws
    // NoInternetException (unreachable, time-out) or ServerException.
    virtual QCoro::Task<QByteArray> fetchPhoto(QString address) = 0;
};
