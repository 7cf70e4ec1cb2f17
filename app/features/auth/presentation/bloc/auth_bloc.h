#pragma once

#include "core/bloc/bloc.h"
#include "features/auth/presentation/bloc/auth_event.h"
#include "features/auth/presentation/bloc/auth_state.h"

#include <functional>
#include <memory>

class AuthRepository;

// The application-wide sign-in state. Created once by the root object, which
// sends CheckAuthStatus at creation. `onSignedIn` runs after each successful
// sign-in through the form (the root object starts the system lists sync
// there: without a session the start-up sync is not sent).
class AuthBloc : public Bloc<AuthBloc, AuthEvent, AuthState> {
public:
    explicit AuthBloc(std::shared_ptr<AuthRepository> repository, std::function<void()> onSignedIn = {});

protected:
    QCoro::Task<> onEvent(AuthEvent event) override;

private:
    QCoro::Task<> _onLogin(LoginRequested event);
    QCoro::Task<> _onCheckStatus();
    QCoro::Task<> _onLogout();

    std::shared_ptr<AuthRepository> m_repository;
    std::function<void()> m_onSignedIn;
};
