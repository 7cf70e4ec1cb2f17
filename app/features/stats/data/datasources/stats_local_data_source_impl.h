#pragma once

#include "features/stats/data/datasources/stats_local_data_source.h"

#include <QString>

#include <memory>

class DatabaseHelper;

// Rows of the table reports whose key begins with "stats_cache_": one per
// period and stage, at most `keptCopies` of them (the most recently
// written). Other rows of the table are never touched.
class StatsLocalDataSourceImpl : public StatsLocalDataSource {
public:
    static constexpr int keptCopies = 20;

    explicit StatsLocalDataSourceImpl(std::shared_ptr<DatabaseHelper> database);

    QCoro::Task<> cacheStats(AppStats stats) override;
    QCoro::Task<AppStats> getCachedStats(QString period, std::optional<qint64> stageId) override;
    QCoro::Task<> pruneOldStatsCacheEntries() override;

    // "stats_cache_" + period + "_" + the stage id ("all" for the whole
    // school).
    static QString _generateKey(const QString& period, std::optional<qint64> stageId);

private:
    std::shared_ptr<DatabaseHelper> m_database;
};
