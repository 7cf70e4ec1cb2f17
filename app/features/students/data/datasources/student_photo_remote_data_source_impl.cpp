/*
 * Fetches a photo with one GET through the shared HttpClient and returns the response body
 * undecoded. An HttpFailure becomes NoInternetException when it carries that kind of error. Any
 * other failure becomes a ServerException with a fixed message, the status code and errorCodeOf's
 * code.
 */
#include "features/students/data/datasources/student_photo_remote_data_source_impl.h"

#include "core/network/server_error.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"

StudentPhotoRemoteDataSourceImpl::StudentPhotoRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<QByteArray> StudentPhotoRemoteDataSourceImpl::fetchPhoto(QString address)
{
    try {
        const HttpResponse response = co_await m_client->get(std::move(address));
        co_return response.rawBody;
    } catch (const HttpFailure& failure) {
        if (failure.errorIs<NoInternetException>())
            throw NoInternetException();
        throw ServerException(QStringLiteral("تعذر تحميل صورة الطالب"), failure.statusCode(), errorCodeOf(failure));
    }
}
