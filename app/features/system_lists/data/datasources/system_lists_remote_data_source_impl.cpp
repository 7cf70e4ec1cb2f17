/*
 * Implements SystemListsRemoteDataSource over an HttpClient. fetchAll starts the five GETs
 * together, awaits them in path order and gives the bodies to SystemListsReaders::fromAnswers. The
 * add and delete methods go through _call. Both paths turn a failure into a ServerException:
 * fetchAll through causeOf, and _call by preferring the "message" text of the error body.
 */
#include "features/system_lists/data/datasources/system_lists_remote_data_source_impl.h"

#include "core/network/server_error.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "core/utils/logging.h"
#include "features/system_lists/data/datasources/system_lists_readers.h"

#include <vector>

namespace {

// Bodies are built outside the coroutines: g++ 12 cannot keep an
// initializer list in a coroutine frame.
Json sectionBody(const QString& name, qint64 gradeId, int capacity)
{
    // For example, ("A", 7, 30) gives {"name":"A","grade_id":7,"capacity":30}.
    return Json{{"name", name.toStdString()}, {"grade_id", gradeId}, {"capacity", capacity}};
}

Json sectorBody(const QString& name)
{
    return Json{{"name", name.toStdString()}};
}

} // namespace

// No method checks m_client before using it, so `client` must not be null.
SystemListsRemoteDataSourceImpl::SystemListsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

namespace {

// Why a request or a reading failed, in words fit for the failure message.
ServerException causeOf(std::exception_ptr error)
{
    try {
        // The stored exception is rethrown so it can be sorted by type. An HttpFailure carrying a
        // server error keeps that message and the failure's error code. Reader errors such as
        // AnswerShapeError land in the std::exception branch with their own text.
        std::rethrow_exception(error);
    } catch (const HttpFailure& failure) {
        if (const auto* server = failure.errorAs<ServerException>())
            return ServerException(server->message, std::nullopt, errorCodeOf(failure));
        return ServerException(QString::fromUtf8(failure.what())); // method, path and kind only
    } catch (const ServerException& e) {
        return e;
    } catch (const std::exception& e) {
        return ServerException(QString::fromUtf8(e.what()));
    } catch (...) {
        return ServerException(QStringLiteral("خطأ غير معروف"));
    }
}

} // namespace

QCoro::Task<SystemLists> SystemListsRemoteDataSourceImpl::fetchAll(bool quiet)
{
    std::exception_ptr failure;
    try {
        // All five requests go out before any answer is awaited.
        RequestOptions options;
        options.quiet = quiet;
        std::vector<QCoro::Task<HttpResponse>> requests;
        for (const QString& path : SystemListsReaders::paths())
            requests.push_back(m_client->get(path, {}, options));
        // Every request is awaited, also after a failure, so none outlives
        // this call; the first failure wins.
        QList<Json> bodies;
        for (auto& request : requests) {
            try {
                // Bodies are appended in path order, which is the order fromAnswers expects. After
                // any failure the list is not read.
                bodies.append((co_await std::move(request)).body);
            } catch (...) {
                // "First" means first in path order, not first in time.
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (!failure)
            co_return SystemListsReaders::fromAnswers(bodies);
    } catch (...) {
        // This also catches errors thrown while the requests are started and AnswerShapeError from
        // fromAnswers.
        failure = std::current_exception();
    }
    // This is reached only with `failure` set, because the success path has already returned.
    throw causeOf(failure);
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::addSection(QString name, qint64 gradeId)
{
    co_await _call(QStringLiteral("POST"), QStringLiteral("/api/sections"), sectionBody(name, gradeId, sectionCapacity));
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::addSector(QString name)
{
    co_await _call(QStringLiteral("POST"), QStringLiteral("/api/transportation-sectors"), sectorBody(name));
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::deleteSection(qint64 id)
{
    // For example, id 12 gives "/api/sections/12".
    co_await _call(QStringLiteral("DELETE"), QStringLiteral("/api/sections/") + QString::number(id));
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::deleteSector(qint64 id)
{
    co_await _call(QStringLiteral("DELETE"), QStringLiteral("/api/transportation-sectors/") + QString::number(id));
}

QCoro::Task<> SystemListsRemoteDataSourceImpl::_call(QString method, QString path, Json body)
{
    QString message;
    ErrorCode code = ErrorCode::none;
    try {
        // Any method other than "DELETE" is sent as a POST. Deletes pass no body, so the default
        // null is not used.
        if (method == QStringLiteral("DELETE"))
            co_await m_client->del(path);
        else
            co_await m_client->post(path, std::move(body));
        co_return;
    } catch (const HttpFailure& failure) {
        // This `body` is the failure's response body, not the parameter. The message is chosen in
        // this order: a string "message" in that body, then the carried ServerException, then the
        // failure's description, then what().
        const Json* body = failure.response ? &failure.response->body : nullptr;
        if (body && body->is_object() && body->contains("message") && (*body)["message"].is_string())
            message = QString::fromStdString((*body)["message"].get<std::string>());
        else if (const auto* server = failure.errorAs<ServerException>())
            message = server->message;
        else
            message = failure.description.value_or(QString::fromUtf8(failure.what()));
        // Only an HttpFailure supplies an error code; other exceptions keep ErrorCode::none.
        // Exceptions not derived from std::exception are not caught here.
        code = errorCodeOf(failure);
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    }
    // Unlike fetchAll, this always logs the failure, before it is thrown again as a
    // ServerException.
    qCWarning(lcSettings).noquote() << "⚠️ [Lists]" << method << path << "failed:" << message;
    throw ServerException(message, std::nullopt, code);
}
