#pragma once

#include "features/stats/domain/entities/app_stats.h"

#include <QCoroTask>

// The statistics report on the school server. A failed request is thrown as
// ServerException; other errors pass through.
class StatsRemoteDataSource {
public:
    virtual ~StatsRemoteDataSource() = default;

    virtual QCoro::Task<AppStats> getStats(QString period, std::optional<qint64> stageId) = 0;
};
