#pragma once

#include "features/home/domain/entities/home_stats.h"

#include <QCoroTask>

// The dashboard figures on the school server. Every failure is thrown as
// ServerException.
class HomeRemoteDataSource {
public:
    virtual ~HomeRemoteDataSource() = default;

    virtual QCoro::Task<HomeStats> getDashboardStats() = 0;
};
