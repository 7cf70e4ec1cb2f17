#include "features/settings/data/repositories/settings_repository_impl.h"

#include "core/error/exceptions.h"
#include "features/settings/data/datasources/settings_remote_data_source.h"

SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<SettingsRemoteDataSource> remote)
    : m_remote(std::move(remote))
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
        co_return Unit{};
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message, error.code));
    } catch (const std::exception& error) {
        co_return fail(ServerFailure(QString::fromUtf8(error.what())));
    }
}
