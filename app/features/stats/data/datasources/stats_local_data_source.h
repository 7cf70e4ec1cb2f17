#pragma once

#include "features/stats/domain/entities/app_stats.h"

#include <QCoroTask>

// The last statistics of each filter, kept in the local database.
class StatsLocalDataSource {
public:
    virtual ~StatsLocalDataSource() = default;

    // Keeps `stats` under its period and stage, then prunes old copies.
    virtual QCoro::Task<> cacheStats(AppStats stats) = 0;
    // The copy kept for the filter; throws CacheException without one.
    virtual QCoro::Task<AppStats> getCachedStats(QString period, std::optional<qint64> stageId) = 0;
    // Keeps the newest copies only; never fails.
    virtual QCoro::Task<> pruneOldStatsCacheEntries() = 0;
};
