#pragma once

#include "features/home/domain/repositories/home_repository.h"

// The dashboard's figures for tests that reach the main layout without a
// server: every request ends with the offline failure, so the dashboard
// shows its error header and asks nothing of the registry or the network.
class OfflineHomeRepository : public HomeRepository {
public:
    QCoro::Task<Result<HomeStats>> getDashboardStats() override
    {
        ++asked;
        co_return fail(CacheFailure(QStringLiteral("لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً")));
    }
    int asked = 0;
};
