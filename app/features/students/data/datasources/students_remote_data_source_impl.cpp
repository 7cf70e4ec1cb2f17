#include "features/students/data/datasources/students_remote_data_source_impl.h"

#include "core/network/server_error.h"

#include "core/network/api_endpoints.h"
#include "core/network/http_client.h"
#include "core/utils/logging.h"
#include "core/utils/payment_status_codes.h"
#include "features/students/data/datasources/students_page_reader.h"

#include <QFileInfo>
#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent>

#include <stdexcept>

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
        return PaymentStatusCodes::codeOf(PaymentStatus::Paid);
    case StudentsFilter::Partial:
        return PaymentStatusCodes::codeOf(PaymentStatus::Partial);
    case StudentsFilter::Unpaid:
        return PaymentStatusCodes::codeOf(PaymentStatus::Unpaid);
    case StudentsFilter::All:
    case StudentsFilter::Late:
        break;
    }
    return std::nullopt;
}

// A record value as a multipart text field: texts as they are, null as an
// empty text, numbers in their JSON form (250.0).
QString fieldText(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Takes "local_image_path" out of the record; its text, or "" without one.
// The voided payments go too: they are the server's own paper trail, never
// part of what a registration or an edit sends.
QString takePhotoPath(Json& map)
{
    QString path;
    if (const auto it = map.find("local_image_path"); it != map.end() && it->is_string())
        path = QString::fromStdString(it->get<std::string>());
    map.erase("local_image_path");
    map.erase("voided_payments");
    return path;
}

QString photoContentType(const QString& path)
{
    const QString extension = path.section(QLatin1Char('.'), -1);
    return extension.compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0 ? QStringLiteral("image/png")
                                                                                : QStringLiteral("image/jpeg");
}

// A students page from the answer's bytes (on a worker thread): nothing
// when the answer is not an object with a "data" list or one of its
// students cannot be read. Stricter than the list screens' reading (which
// takes a missing list as an empty page): the mirror deletes what a full
// reading does not list, so it must not take a stray page for an empty
// school.
std::optional<StudentsData> decodeStudentsPage(const QByteArray& raw)
{
    const Json body = Json::parse(raw.cbegin(), raw.cend(), nullptr, false);
    if (!body.is_object() || !body.contains("data") || !body["data"].is_array()) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] a mirror page without a students list";
        return std::nullopt;
    }
    try {
        return readStudentsPage(body);
    } catch (const std::exception& error) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] unreadable students page:" << error.what();
        return std::nullopt;
    }
}

// The student an answer carries; a record the reader refuses is logged and
// reported as an unexpected error.
Student studentOf(const Json& body)
{
    try {
        return readSavedStudent(body);
    } catch (const ServerException&) {
        throw;
    } catch (const std::exception& error) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] unreadable student:" << error.what();
        throw ServerException(unexpectedErrorMessage);
    }
}

} // namespace

std::optional<QString> StudentsRemoteDataSourceImpl::filterParameter(StudentsFilter filter)
{
    return ::filterParameter(filter);
}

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

QCoro::Task<StudentsData> StudentsRemoteDataSourceImpl::getStudentsMirrorPage(int page, int perPage)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/students");
    request.query.append({QStringLiteral("page"), QString::number(page)});
    request.query.append({QStringLiteral("per_page"), QString::number(perPage)});
    request.options.quiet = true;
    request.options.decodeJson = false;

    const HttpResponse response = co_await _call(std::move(request));
    QFuture<std::optional<StudentsData>> decoding = QtConcurrent::run(decodeStudentsPage, response.rawBody);
    std::optional<StudentsData> decoded = co_await decoding;
    if (!decoded)
        throw ServerException(unexpectedErrorMessage);
    co_return std::move(*decoded);
}

QCoro::Task<Student> StudentsRemoteDataSourceImpl::getStudent(QString id)
{
    HttpRequest request;
    request.method = "GET";
    request.path = ApiEndpoints::student(id);
    const HttpResponse response = co_await _call(std::move(request));
    co_return studentOf(response.body);
}

QCoro::Task<> StudentsRemoteDataSourceImpl::deleteStudent(QString id)
{
    HttpRequest request;
    request.method = "DELETE";
    request.path = ApiEndpoints::student(id);
    co_await _call(std::move(request));
}

QCoro::Task<> StudentsRemoteDataSourceImpl::updatePayment(QString paymentId, QString receiptNumber, double amount,
                                                          QString requestKey)
{
    HttpRequest request;
    request.method = "PUT";
    request.path = ApiEndpoints::payment(paymentId);
    request.body = Json{{"amount", amount}, {"receipt_number", receiptNumber.trimmed().toStdString()}};
    // One key per opening of the correction dialog: a correction sent again
    // after a lost answer is answered with the one the server made.
    if (!requestKey.isEmpty())
        request.setHeader(QByteArrayLiteral("Idempotency-Key"), requestKey.toLatin1());
    co_await _call(std::move(request));
}

QCoro::Task<> StudentsRemoteDataSourceImpl::voidPayment(QString paymentId, QString reason, QString requestKey)
{
    HttpRequest request;
    request.method = "POST";
    request.path = ApiEndpoints::payment(paymentId) + QStringLiteral("/void");
    request.body = Json{{"reason", reason.trimmed().toStdString()}};
    if (!requestKey.isEmpty())
        request.setHeader(QByteArrayLiteral("Idempotency-Key"), requestKey.toLatin1());
    co_await _call(std::move(request));
}

QCoro::Task<Student> StudentsRemoteDataSourceImpl::createStudent(Json map)
{
    QString photoPath = takePhotoPath(map);
    co_return co_await _saveStudent(QStringLiteral("/api/students"), std::move(map), std::move(photoPath));
}

QCoro::Task<Student> StudentsRemoteDataSourceImpl::updateStudent(QString id, Json map)
{
    QString photoPath = takePhotoPath(map);
    map["_method"] = "PUT";
    // A photo already on the server is not sent again.
    if (photoPath.startsWith(QStringLiteral("http")))
        photoPath.clear();
    co_return co_await _saveStudent(ApiEndpoints::student(id), std::move(map), std::move(photoPath));
}

QString StudentsRemoteDataSourceImpl::_uploadFileName(const QString& path)
{
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QCoro::Task<Student> StudentsRemoteDataSourceImpl::_saveStudent(QString path, Json map, QString photoPath)
{
    HttpRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.options.sendTimeout = saveTimeout;
    request.options.receiveTimeout = saveTimeout;
    if (photoPath.isEmpty()) {
        request.body = std::move(map);
    } else {
        const QFileInfo file(photoPath);
        if (!file.isFile() || !file.isReadable())
            throw std::runtime_error("the photo file cannot be read");
        MultipartBody form;
        for (auto it = map.begin(); it != map.end(); ++it)
            form.fields.append({QString::fromStdString(it.key()), fieldText(it.value())});
        form.file = MultipartFile{QStringLiteral("profile_image"), photoPath, _uploadFileName(photoPath),
                                  photoContentType(photoPath)};
        request.body = std::move(form);
    }

    const HttpResponse response = co_await _call(std::move(request));
    co_return studentOf(response.body);
}

QCoro::Task<HttpResponse> StudentsRemoteDataSourceImpl::_call(HttpRequest request)
{
    try {
        co_return co_await m_client->send(std::move(request));
    } catch (const HttpFailure& failure) {
        if (isUnreachable(failure))
            throw NoInternetException();
        throw ServerException(messageOf(failure.response), failure.statusCode(), errorCodeOf(failure));
    } catch (const NoInternetException&) {
        throw;
    } catch (const ServerException&) {
        throw;
    } catch (const std::exception& error) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] request failed:" << error.what();
        throw ServerException(unexpectedErrorMessage);
    }
}
