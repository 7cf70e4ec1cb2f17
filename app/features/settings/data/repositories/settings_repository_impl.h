#pragma once

#include "features/settings/domain/repositories/settings_repository.h"

#include <QString>

#include <memory>

class DataChanges;
class PreferenceStore;
class SettingsRemoteDataSource;

class SettingsRepositoryImpl : public SettingsRepository {
public:
    // Where the conditions read last are kept ("late_payers_settings", the
    // server's object as JSON text).
    static inline const QString keptKey = QStringLiteral("late_payers_settings");

    // `changes` (optional) is told when the conditions were saved;
    // `preferences` (optional) keeps the last ones read.
    explicit SettingsRepositoryImpl(std::shared_ptr<SettingsRemoteDataSource> remote,
                                    std::shared_ptr<DataChanges> changes = nullptr,
                                    std::shared_ptr<PreferenceStore> preferences = nullptr);

    QCoro::Task<Result<LatePayersSettings>> getLatePayersSettings() override;
    QCoro::Task<Result<Unit>> updateLatePayersSettings(qint64 days, double amount) override;
    std::optional<LatePayersSettings> keptLatePayersSettings() const override;

private:
    QCoro::Task<> _keep(LatePayersSettings settings);

    std::shared_ptr<SettingsRemoteDataSource> m_remote;
    std::shared_ptr<DataChanges> m_changes;
    std::shared_ptr<PreferenceStore> m_preferences;
};
