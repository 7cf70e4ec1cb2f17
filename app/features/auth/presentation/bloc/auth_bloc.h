#pragma once

#include "core/bloc/bloc.h"
#include "features/auth/presentation/bloc/auth_event.h"
#include "features/auth/presentation/bloc/auth_state.h"

#include <memory>

class AuthRepository;

// The application-wide sign-in state. Created once by the root object, which
// sends CheckAuthStatus at creation.
class AuthBloc : public Bloc<AuthBloc, AuthEvent, AuthState> {
public:
    explicit AuthBloc(std::shared_ptr<AuthRepository> repository);

protected:
    QCoro::Task<> onEvent(AuthEvent event) override;

private:
    QCoro::Task<> _onLogin(LoginRequested event);
    QCoro::Task<> _onCheckStatus();
    QCoro::Task<> _onLogout();

    std::shared_ptr<AuthRepository> m_repository;
};
