#include "features/students/data/datasources/students_remote_data_source_impl.h"

#include "core/network/api_endpoints.h"
#include "core/network/http_client.h"
#include "core/utils/logging.h"
#include "features/students/data/datasources/students_page_reader.h"

namespace {

const QString connectionErrorMessage = QStringLiteral("خطأ في الاتصال بالخادم");
const QString unexpectedErrorMessage = QStringLiteral("حدث خطأ غير متوقع");

// The message of an error answer, or the connection message without one.
QString messageOf(const std::optional<HttpResponse>& response)
{
    return response ? errorMessageOf(response->body, connectionErrorMessage) : connectionErrorMessage;
}

bool isUnreachable(const HttpFailure& failure)
{
    switch (failure.kind) {
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
    case HttpFailureKind::connectionError:
        return true;
    default:
        return failure.errorIs<NoInternetException>();
    }
}

// The server's "filter" value of a payment filter; none for the full list
// and the late payers (which have their own path).
std::optional<QString> filterParameter(StudentsFilter filter)
{
    switch (filter) {
    case StudentsFilter::Paid:
        return QStringLiteral("paid");
    case StudentsFilter::Partial:
        return QStringLiteral("partial");
    case StudentsFilter::Unpaid:
        return QStringLiteral("unpaid");
    case StudentsFilter::All:
    case StudentsFilter::Late:
        break;
    }
    return std::nullopt;
}

} // namespace

StudentsRemoteDataSourceImpl::StudentsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<StudentsData> StudentsRemoteDataSourceImpl::getStudents(StudentsFilter filter, int page, QString search,
                                                                     std::optional<qint64> stageId)
{
    const bool late = filter == StudentsFilter::Late;
    HttpRequest request;
    request.method = "GET";
    request.path = late ? QStringLiteral("/api/reports/late-payers") : QStringLiteral("/api/students");
    request.query.append({QStringLiteral("page"), QString::number(page)});
    if (stageId)
        request.query.append({QStringLiteral("stage_id"), QString::number(*stageId)});
    if (!search.isEmpty())
        request.query.append({QStringLiteral("search"), search});
    if (const std::optional<QString> value = filterParameter(filter))
        request.query.append({QStringLiteral("filter"), *value});

    const HttpResponse response = co_await _call(std::move(request));
    try {
        co_return readStudentsPage(response.body);
    } catch (const ServerException&) {
        throw;
    } catch (const std::exception& error) {
        // A student the reader refuses (an account that is not an object).
        qCWarning(lcStudents).noquote() << "⚠️ [Students] unreadable students page:" << error.what();
        throw ServerException(unexpectedErrorMessage);
    }
}

QCoro::Task<> StudentsRemoteDataSourceImpl::deleteStudent(QString id)
{
    HttpRequest request;
    request.method = "DELETE";
    request.path = ApiEndpoints::student(id);
    co_await _call(std::move(request));
}

QCoro::Task<> StudentsRemoteDataSourceImpl::updatePayment(QString paymentId, QString receiptNumber, double amount)
{
    HttpRequest request;
    request.method = "PUT";
    request.path = ApiEndpoints::payment(paymentId);
    request.body = Json{{"amount", amount}, {"receipt_number", receiptNumber.trimmed().toStdString()}};
    co_await _call(std::move(request));
}

QCoro::Task<HttpResponse> StudentsRemoteDataSourceImpl::_call(HttpRequest request)
{
    try {
        co_return co_await m_client->send(std::move(request));
    } catch (const HttpFailure& failure) {
        if (isUnreachable(failure))
            throw NoInternetException();
        throw ServerException(messageOf(failure.response), failure.statusCode());
    } catch (const NoInternetException&) {
        throw;
    } catch (const ServerException&) {
        throw;
    } catch (const std::exception& error) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] request failed:" << error.what();
        throw ServerException(unexpectedErrorMessage);
    }
}
