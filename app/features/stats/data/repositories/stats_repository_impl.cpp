#include "features/stats/data/repositories/stats_repository_impl.h"

#include "core/utils/logging.h"
#include "features/stats/data/datasources/stats_local_data_source.h"
#include "features/stats/data/datasources/stats_remote_data_source.h"

#include <exception>

namespace {

// Keeps a fresh report while the caller goes on; a failed write only costs
// the offline copy.
QCoro::Task<> cacheInBackground(std::shared_ptr<StatsLocalDataSource> local, AppStats stats)
{
    try {
        co_await local->cacheStats(std::move(stats));
    } catch (const std::exception& error) {
        qCWarning(lcStats).noquote() << "⚠️ [Stats] keeping a report failed:" << error.what();
    }
}

} // namespace

StatsRepositoryImpl::StatsRepositoryImpl(std::shared_ptr<StatsRemoteDataSource> remote,
                                         std::shared_ptr<StatsLocalDataSource> local)
    : m_remote(std::move(remote)), m_local(std::move(local))
{
}

QCoro::Task<Result<AppStats>> StatsRepositoryImpl::getStats(QString period, std::optional<qint64> stageId)
{
    try {
        AppStats fresh = co_await m_remote->getStats(period, stageId);
        cacheInBackground(m_local, fresh);
        co_return fresh;
    } catch (...) {
        // The server's message is not passed on: the kept copy is shown.
    }
    try {
        co_return co_await m_local->getCachedStats(period, stageId);
    } catch (const std::exception& error) {
        qCInfo(lcStats).noquote() << "ℹ️ [Stats] no kept copy:" << error.what();
    }
    co_return fail(CacheFailure(noCopyMessage));
}
