/*
 * Wraps the remote source in Result values and keeps a JSON copy of the last conditions in the
 * preference store. A successful read or save writes the copy, and a save also signals
 * DataChanges. Exceptions never leave these methods: a ServerException's message and code become
 * the ServerFailure, and any other exception becomes its what() text.
 */
#include "features/settings/data/repositories/settings_repository_impl.h"

#include "core/error/exceptions.h"
#include "core/storage/preference_store.h"
#include "core/utils/data_changes.h"
#include "features/settings/data/datasources/settings_remote_data_source.h"

SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<SettingsRemoteDataSource> remote,
                                               std::shared_ptr<DataChanges> changes,
                                               std::shared_ptr<PreferenceStore> preferences)
    : m_remote(std::move(remote)), m_changes(std::move(changes)), m_preferences(std::move(preferences))
{
}

QCoro::Task<Result<LatePayersSettings>> SettingsRepositoryImpl::getLatePayersSettings()
{
    // Filled inside the try and used after it, so the copy is written only once the read has
    // succeeded.
    std::optional<LatePayersSettings> read;
    try {
        read = LatePayersSettings::fromJson(co_await m_remote->getLatePayersSettings());
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message, error.code));
    } catch (const std::exception& error) {
        co_return fail(ServerFailure(QString::fromUtf8(error.what())));
    }
    co_await _keep(*read);
    co_return *read;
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
    // What the server now holds; the school year's start did not change.
    LatePayersSettings saved = keptLatePayersSettings().value_or(LatePayersSettings{});
    saved.lateDaysThreshold = days;
    saved.lateMaxPaidAmount = amount;
    co_await _keep(saved);
    // Emitted after the copy is written, so a listener that calls keptLatePayersSettings already
    // sees the new values.
    if (m_changes)
        Q_EMIT m_changes->settingsChanged();
    co_return Unit{};
}

std::optional<LatePayersSettings> SettingsRepositoryImpl::keptLatePayersSettings() const
{
    if (!m_preferences)
        return std::nullopt;
    const std::optional<QString> text = m_preferences->getString(keptKey);
    if (!text)
        return std::nullopt;
    // Unparsable text gives a discarded value rather than an exception; that fails the object test
    // below and reads as nothing kept.
    const Json object = Json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())
        return std::nullopt;
    return LatePayersSettings::fromJson(object);
}

QCoro::Task<> SettingsRepositoryImpl::_keep(LatePayersSettings settings)
{
    // A copy that cannot be written only leaves the older one in place.
    if (m_preferences)
        co_await m_preferences->setString(keptKey, QString::fromStdString(settings.toJson().dump()));
}
