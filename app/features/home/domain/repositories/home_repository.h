#pragma once

#include "core/error/failures.h"
#include "features/home/domain/entities/home_stats.h"

#include <QCoroTask>

// The dashboard's figures: from the server, or the last ones kept when the
// server cannot be reached. Never throws.
class HomeRepository {
public:
    virtual ~HomeRepository() = default;

    virtual QCoro::Task<Result<HomeStats>> getDashboardStats() = 0;
};
