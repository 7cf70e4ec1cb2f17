#pragma once

#include "core/bloc/bloc.h"
#include "features/settings/presentation/bloc/settings_event.h"
#include "features/settings/presentation/bloc/settings_state.h"

#include <memory>

class SettingsRepository;

// The settings screen's late-payer conditions: reading them and saving new
// ones. Each handler goes through SettingsLoading to its outcome. Handlers
// do not overlap in practice: the conditions dialog is disabled while the
// state is SettingsLoading; if they did, each outcome is emitted as it
// arrives.
class SettingsBloc : public Bloc<SettingsBloc, SettingsEvent, SettingsState> {
public:
    explicit SettingsBloc(std::shared_ptr<SettingsRepository> repository);

protected:
    QCoro::Task<> onEvent(SettingsEvent event) override;

private:
    QCoro::Task<> _onFetch();
    QCoro::Task<> _onSave(SaveLatePayersSettings event);

    std::shared_ptr<SettingsRepository> m_repository;
};
