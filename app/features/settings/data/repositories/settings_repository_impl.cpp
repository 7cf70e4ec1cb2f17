#include "features/settings/data/repositories/settings_repository_impl.h"

#include "core/error/exceptions.h"
#include "core/utils/data_changes.h"
#include "features/settings/data/datasources/settings_remote_data_source.h"

SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<SettingsRemoteDataSource> remote,
                                               std::shared_ptr<DataChanges> changes)
    : m_remote(std::move(remote)), m_changes(std::move(changes))
{
}

QCoro::Task<Result<LatePayersSettings>> SettingsRepositoryImpl::getLatePayersSettings()
{
    try {
        const Json object = co_await m_remote->getLatePayersSettings();
        co_return LatePayersSettings::fromJson(object);
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message, error.code));
    } catch (const std::exception& error) {
        co_return fail(ServerFailure(QString::fromUtf8(error.what())));
    }
}

QCoro::Task<Result<Unit>> SettingsRepositoryImpl::updateLatePayersSettings(qint64 days, double amount)
{
    try {
        co_await m_remote->updateLatePayersSettings(days, amount);
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message, error.code));
    } catch (const std::exception& error) {
        co_return fail(ServerFailure(QString::fromUtf8(error.what())));
    }
    if (m_changes)
        Q_EMIT m_changes->settingsChanged();
    co_return Unit{};
}
