#pragma once

#include "core/error/failures.h"
#include "features/stats/domain/entities/app_stats.h"

#include <QCoroTask>

// The statistics of one period and stage: from the server, or the copy kept
// for that filter when the server cannot be reached. Never throws.
class StatsRepository {
public:
    virtual ~StatsRepository() = default;

    virtual QCoro::Task<Result<AppStats>> getStats(QString period, std::optional<qint64> stageId) = 0;
};
