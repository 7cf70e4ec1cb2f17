#include "features/installments/data/repositories/installments_repository_impl.h"

#include "features/installments/data/installments_log.h"
#include "features/installments/data/datasources/installments_local_data_source.h"
#include "features/installments/data/datasources/installments_remote_data_source.h"
#include "core/error/exceptions.h"
#include "core/utils/data_version.h"
#include "features/installments/domain/entities/installments_filter.h"

#include <QCoroFuture>
#include <QPromise>

#include <exception>

namespace {

// Writes a fetched page to the offline copy while the caller goes on, after
// the write before it (`previous`) has ended, so pages land in the order they
// were fetched (a page 2 written before its page 1 would be wiped by it); a
// failed write only costs the copy. `done` is finished in any case.
QCoro::Task<> cacheInOrder(std::shared_ptr<InstallmentsLocalDataSource> local, InstallmentsData data, bool replace,
                           std::optional<QFuture<void>> previous, std::shared_ptr<QPromise<void>> done)
{
    if (previous)
        co_await *previous;
    try {
        co_await local->cacheInstallments(std::move(data), replace);
    } catch (const std::exception& error) {
        qCWarning(lcInstallments).noquote() << "⚠️ [Installments] keeping a page offline failed:" << error.what();
    }
    done->finish();
}

} // namespace

InstallmentsRepositoryImpl::InstallmentsRepositoryImpl(std::shared_ptr<InstallmentsRemoteDataSource> remote,
                                                       std::shared_ptr<InstallmentsLocalDataSource> local)
    : m_remote(std::move(remote)), m_local(std::move(local))
{
}

QCoro::Task<Result<InstallmentsData>> InstallmentsRepositoryImpl::getInstallments(QString filterLabel, int page,
                                                                                  QString search)
{
    try {
        InstallmentsData fetched = co_await m_remote->getInstallments(filterLabel, page, search);
        // Only the whole list is kept: the offline filter and search rebuild
        // the rest from it.
        if (search.isEmpty() && filterLabel == InstallmentsFilter::all)
            _cacheInBackground(fetched, page == 1);
        co_return fetched;
    } catch (...) {
        // Whatever went wrong at the server, the offline copy answers.
    }
    try {
        co_return co_await m_local->getCachedInstallments(filterLabel, page, search);
    } catch (...) {
    }
    co_return fail(CacheFailure(offlineMessage));
}

QCoro::Task<Result<Unit>> InstallmentsRepositoryImpl::payAmount(Installment item, QString receiptNo, double amount,
                                                                 QDate paymentDate)
{
    try {
        co_await m_remote->payAmount(std::move(item), std::move(receiptNo), amount, paymentDate);
        if (m_lastCacheWrite) {
            const QFuture<void> pending = *m_lastCacheWrite;
            co_await pending;
        }
        co_await m_local->invalidateCache();
        DataVersion::increment();
        co_return Unit{};
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message));
    } catch (...) {
    }
    co_return fail(ServerFailure(paymentFailedMessage));
}

void InstallmentsRepositoryImpl::_cacheInBackground(InstallmentsData data, bool replace)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    std::optional<QFuture<void>> previous = std::exchange(m_lastCacheWrite, done->future());
    cacheInOrder(m_local, std::move(data), replace, std::move(previous), std::move(done));
}
