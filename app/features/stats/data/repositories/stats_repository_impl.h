#pragma once

#include "features/stats/domain/repositories/stats_repository.h"

#include <memory>

class StatsLocalDataSource;
class StatsRemoteDataSource;

// Server first; each fresh report is kept (without waiting) under its
// filter and served from the cache on any server failure.
class StatsRepositoryImpl : public StatsRepository {
public:
    static inline const QString noCopyMessage = QStringLiteral("لا يوجد اتصال بالإنترنت، ولم يتم فتح هذه الإحصائية مسبقاً");

    StatsRepositoryImpl(std::shared_ptr<StatsRemoteDataSource> remote, std::shared_ptr<StatsLocalDataSource> local);

    QCoro::Task<Result<AppStats>> getStats(QString period, std::optional<qint64> stageId) override;

private:
    std::shared_ptr<StatsRemoteDataSource> m_remote;
    std::shared_ptr<StatsLocalDataSource> m_local;
};
