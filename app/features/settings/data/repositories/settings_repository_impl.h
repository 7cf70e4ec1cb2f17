#pragma once

#include "features/settings/domain/repositories/settings_repository.h"

#include <memory>

class SettingsRemoteDataSource;

class SettingsRepositoryImpl : public SettingsRepository {
public:
    explicit SettingsRepositoryImpl(std::shared_ptr<SettingsRemoteDataSource> remote);

    QCoro::Task<Result<LatePayersSettings>> getLatePayersSettings() override;
    QCoro::Task<Result<Unit>> updateLatePayersSettings(qint64 days, double amount) override;

private:
    std::shared_ptr<SettingsRemoteDataSource> m_remote;
};
