#pragma once

#include "features/home/data/datasources/home_local_data_source.h"

#include <QString>

#include <memory>

class DatabaseHelper;

// The row "dashboard" of the table dashboard_stats: the JSON of
// HomeStats::toJson and the time it was written.
class HomeLocalDataSourceImpl : public HomeLocalDataSource {
public:
    static inline const QString rowKey = QStringLiteral("dashboard");

    explicit HomeLocalDataSourceImpl(std::shared_ptr<DatabaseHelper> database);

    QCoro::Task<> cacheDashboardStats(HomeStats stats) override;
    QCoro::Task<HomeStats> getLastDashboardStats() override;

private:
    std::shared_ptr<DatabaseHelper> m_database;
};
