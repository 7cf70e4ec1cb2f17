#pragma once

#include "core/network/json.h"

#include <QCoroTask>

// The late-payer conditions on the school server. Every failure is thrown
// as ServerException with the fixed Arabic message of the operation.
class SettingsRemoteDataSource {
public:
    virtual ~SettingsRemoteDataSource() = default;

    virtual QCoro::Task<Json> getLatePayersSettings() = 0;
    virtual QCoro::Task<> updateLatePayersSettings(qint64 days, double amount) = 0;
};
