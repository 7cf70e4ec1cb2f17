/*
 * Turns each settings event into a SettingsLoading state followed by one outcome state taken from
 * the repository's Result: the loaded values, SettingsActionSuccess, or SettingsError with the
 * failure's message.
 */
#include "features/settings/presentation/bloc/settings_bloc.h"

#include "core/bloc/overloaded.h"
#include "features/settings/domain/entities/late_payers_settings.h"
#include "features/settings/domain/repositories/settings_repository.h"

SettingsBloc::SettingsBloc(std::shared_ptr<SettingsRepository> repository)
    : Bloc(SettingsInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> SettingsBloc::onEvent(SettingsEvent event)
{
    const auto handler = Overloaded{
        [this](FetchLatePayersSettings&) { return _onFetch(); },
        [this](SaveLatePayersSettings& save) { return _onSave(save); },
    };
    // std::visit picks the lambda for the event's alternative and the returned task is awaited, so
    // onEvent finishes when the handler does.
    co_await std::visit(handler, event);
}

QCoro::Task<> SettingsBloc::_onFetch()
{
    emitState(SettingsLoading{});
    const Result<LatePayersSettings> result = co_await m_repository->getLatePayersSettings();
    if (!result)
        emitState(SettingsError{result.error().message});
    else
        emitState(LatePayersSettingsLoaded{result->lateDaysThreshold, result->lateMaxPaidAmount});
}

QCoro::Task<> SettingsBloc::_onSave(SaveLatePayersSettings event)
{
    emitState(SettingsLoading{});
    const Result<Unit> result = co_await m_repository->updateLatePayersSettings(event.days, event.amount);
    if (!result)
        emitState(SettingsError{result.error().message});
    else
        emitState(SettingsActionSuccess{});
}
