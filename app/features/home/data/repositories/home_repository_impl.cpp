#include "features/home/data/repositories/home_repository_impl.h"

#include "core/utils/logging.h"
#include "features/home/data/datasources/home_local_data_source.h"
#include "features/home/data/datasources/home_remote_data_source.h"

#include <exception>

namespace {

// Keeps fresh figures while the caller goes on; a failed write only costs
// the offline copy.
QCoro::Task<> cacheInBackground(std::shared_ptr<HomeLocalDataSource> local, HomeStats stats)
{
    try {
        co_await local->cacheDashboardStats(stats);
    } catch (const std::exception& error) {
        qCWarning(lcHome).noquote() << "⚠️ [Home] keeping the figures failed:" << error.what();
    }
}

} // namespace

HomeRepositoryImpl::HomeRepositoryImpl(std::shared_ptr<HomeRemoteDataSource> remote,
                                       std::shared_ptr<HomeLocalDataSource> local)
    : m_remote(std::move(remote)), m_local(std::move(local))
{
}

QCoro::Task<Result<HomeStats>> HomeRepositoryImpl::getDashboardStats()
{
    try {
        const HomeStats fresh = co_await m_remote->getDashboardStats();
        cacheInBackground(m_local, fresh);
        co_return fresh;
    } catch (...) {
        // Whatever went wrong at the server, the kept figures are shown.
    }
    try {
        co_return co_await m_local->getLastDashboardStats();
    } catch (const std::exception& error) {
        qCInfo(lcHome).noquote() << "ℹ️ [Home] no kept figures:" << error.what();
    }
    co_return fail(CacheFailure(noDataMessage));
}
