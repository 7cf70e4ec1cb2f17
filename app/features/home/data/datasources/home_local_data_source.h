#pragma once

#include "features/home/domain/entities/home_stats.h"

#include <QCoroTask>

// The last dashboard figures, kept in the local database (one row).
class HomeLocalDataSource {
public:
    virtual ~HomeLocalDataSource() = default;

    // Writes the figures over the ones kept before.
    virtual QCoro::Task<> cacheDashboardStats(HomeStats stats) = 0;
    // The figures kept; throws CacheException when none are usable.
    virtual QCoro::Task<HomeStats> getLastDashboardStats() = 0;
};
