#include "features/students/data/repositories/students_repository_impl.h"

#include "core/error/exceptions.h"
#include "core/utils/clock.h"
#include "core/utils/data_changes.h"
#include "core/utils/logging.h"
#include "features/settings/domain/repositories/settings_repository.h"
#include "features/students/domain/entities/late_rule.h"
#include "features/students/data/datasources/students_local_data_source.h"
#include "features/students/data/datasources/students_remote_data_source.h"

#include <exception>

namespace {

const QString noCacheMessage = QStringLiteral("تأكد من اتصالك بالإنترنت ولا توجد بيانات محفوظة مسبقاً");

// Only the full list is cached: a filtered or searched page is a subset
// that the offline search and stage filter can rebuild from it.
bool isUnfiltered(StudentsFilter filter, const QString& search, const std::optional<qint64>& stageId)
{
    return search.isEmpty() && !stageId && filter == StudentsFilter::All;
}

// Writes a fetched page to the cache while the caller goes on; a failed
// write only costs the offline copy.
QCoro::Task<> cacheInBackground(std::shared_ptr<StudentsLocalDataSource> local, StudentsData data)
{
    try {
        co_await local->cacheStudents(std::move(data));
    } catch (const std::exception& error) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] caching a page failed:" << error.what();
    }
}

// The message a failed write shows.
Failure writeFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NoInternetException&) {
        return ServerFailure(QStringLiteral("تأكد من اتصالك بالإنترنت"), ErrorCode::offline);
    } catch (const ServerException& server) {
        return ServerFailure(server.message, server.code);
    } catch (const std::exception& other) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] write failed:" << other.what();
    } catch (...) {
    }
    return ServerFailure(QStringLiteral("حدث خطأ غير متوقع"));
}

} // namespace

StudentsRepositoryImpl::StudentsRepositoryImpl(std::shared_ptr<StudentsRemoteDataSource> remote,
                                               std::shared_ptr<StudentsLocalDataSource> local,
                                               std::shared_ptr<DataChanges> changes,
                                               std::shared_ptr<SettingsRepository> settings)
    : m_remote(std::move(remote)), m_local(std::move(local)), m_changes(std::move(changes)),
      m_settings(std::move(settings))
{
}

QCoro::Task<Result<StudentsData>> StudentsRepositoryImpl::getStudents(StudentsFilter filter, int page, QString search,
                                                                      std::optional<qint64> stageId)
{
    try {
        StudentsData fetched = co_await m_remote->getStudents(filter, page, search, stageId);
        if (isUnfiltered(filter, search, stageId))
            cacheInBackground(m_local, fetched);
        co_return fetched;
    } catch (...) {
        // Whatever went wrong at the server, the cached copy is shown.
    }
    std::optional<StudentsData> cached;
    try {
        cached = co_await m_local->getCachedStudents(page, search, stageId);
    } catch (const std::exception& error) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] cache read failed:" << error.what();
    }
    if (!cached)
        co_return fail(CacheFailure(noCacheMessage));
    cached->fromCopy = true;
    if (filter == StudentsFilter::Late) {
        // The server's late rule, applied to the copy with the conditions it
        // last sent.
        const LatePayersSettings rule =
            (m_settings ? m_settings->keptLatePayersSettings() : std::nullopt).value_or(LatePayersSettings{});
        const QDate today = Clock::today();
        cached->students.removeIf([&](const Student& student) { return !isLatePayer(student, rule, today); });
    }
    co_return std::move(*cached);
}

QCoro::Task<Result<Unit>> StudentsRepositoryImpl::deleteStudent(QString id)
{
    std::exception_ptr error;
    try {
        co_await m_remote->deleteStudent(id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return fail(writeFailure(error));
    // Only after the server confirmed: a refused delete keeps the row. The
    // student is gone either way, so a cache that fails to drop the row is
    // logged, not reported: the list drops the card as it should.
    try {
        co_await m_local->removeCachedStudent(id);
    } catch (const std::exception& cacheError) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] deleted on the server; the cached row stays:"
                                        << cacheError.what();
    }
    if (m_changes)
        Q_EMIT m_changes->studentDeleted(id);
    co_return Unit{};
}

QCoro::Task<Result<Unit>> StudentsRepositoryImpl::updatePayment(QString paymentId, QString receiptNumber,
                                                                double amount, QString requestKey)
{
    co_return co_await _changePayment(m_remote->updatePayment(paymentId, receiptNumber, amount, requestKey), paymentId);
}

QCoro::Task<Result<Unit>> StudentsRepositoryImpl::voidPayment(QString paymentId, QString reason, QString requestKey)
{
    co_return co_await _changePayment(m_remote->voidPayment(paymentId, reason, requestKey), paymentId);
}

QCoro::Task<Result<Unit>> StudentsRepositoryImpl::_changePayment(QCoro::Task<> request, QString paymentId)
{
    std::exception_ptr error;
    try {
        co_await std::move(request);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return fail(writeFailure(error));
    if (m_changes)
        Q_EMIT m_changes->paymentCorrected(paymentId);
    co_return Unit{};
}

QCoro::Task<Result<Student>> StudentsRepositoryImpl::addStudent(Student student)
{
    co_return co_await _save(m_remote->createStudent(student.toJson()));
}

QCoro::Task<Result<Student>> StudentsRepositoryImpl::updateStudent(Student student)
{
    co_return co_await _save(m_remote->updateStudent(student.id, student.toJson()));
}

QCoro::Task<Result<Student>> StudentsRepositoryImpl::_save(QCoro::Task<Student> request)
{
    std::exception_ptr error;
    Student saved;
    try {
        saved = co_await std::move(request);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return fail(writeFailure(error));
    // The server holds the student now: a cache that refuses the row costs
    // only the offline copy, and the list reloads from the server anyway.
    const QString savedId = saved.id;
    try {
        co_await m_local->upsertStudent(saved);
    } catch (const std::exception& cacheError) {
        qCWarning(lcStudents).noquote() << "⚠️ [Students] saved on the server; the cache row was not written:"
                                        << cacheError.what();
    }
    if (m_changes)
        Q_EMIT m_changes->studentSaved(savedId);
    co_return saved;
}
