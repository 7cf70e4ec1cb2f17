#pragma once

#include "features/settings/domain/repositories/settings_repository.h"

#include <memory>

class DataChanges;
class SettingsRemoteDataSource;

class SettingsRepositoryImpl : public SettingsRepository {
public:
    // `changes` (optional) is told when the conditions were saved.
    explicit SettingsRepositoryImpl(std::shared_ptr<SettingsRemoteDataSource> remote,
                                    std::shared_ptr<DataChanges> changes = nullptr);

    QCoro::Task<Result<LatePayersSettings>> getLatePayersSettings() override;
    QCoro::Task<Result<Unit>> updateLatePayersSettings(qint64 days, double amount) override;

private:
    std::shared_ptr<SettingsRemoteDataSource> m_remote;
    std::shared_ptr<DataChanges> m_changes;
};
