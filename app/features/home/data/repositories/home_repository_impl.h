#pragma once

#include "features/home/domain/repositories/home_repository.h"

#include <memory>

class HomeLocalDataSource;
class HomeRemoteDataSource;

// Server first; the figures are kept (without waiting) after every
// successful read and served from the cache on any server failure.
class HomeRepositoryImpl : public HomeRepository {
public:
    static inline const QString noDataMessage = QStringLiteral("لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً");

    HomeRepositoryImpl(std::shared_ptr<HomeRemoteDataSource> remote, std::shared_ptr<HomeLocalDataSource> local);

    QCoro::Task<Result<HomeStats>> getDashboardStats() override;

private:
    std::shared_ptr<HomeRemoteDataSource> m_remote;
    std::shared_ptr<HomeLocalDataSource> m_local;
};
