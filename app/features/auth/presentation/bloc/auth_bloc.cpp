/*
 * Turns each AuthEvent into repository calls and emitted states. A sign-in or a session check
 * first emits AuthLoading, then AuthSuccess, AuthError or AuthInitial; a sign-out always ends in
 * AuthInitial.
 */
#include "features/auth/presentation/bloc/auth_bloc.h"

#include "features/auth/domain/repositories/auth_repository.h"

AuthBloc::AuthBloc(std::shared_ptr<AuthRepository> repository, std::function<void()> onSignedIn)
    : Bloc(AuthInitial{}), m_repository(std::move(repository)), m_onSignedIn(std::move(onSignedIn))
{
}

QCoro::Task<> AuthBloc::onEvent(AuthEvent event)
{
    // Any event that is neither a sign-in nor a status check is LogoutRequested, the variant's
    // only remaining alternative.
    if (auto* login = std::get_if<LoginRequested>(&event))
        co_await _onLogin(std::move(*login));
    else if (std::holds_alternative<CheckAuthStatus>(event))
        co_await _onCheckStatus();
    else
        co_await _onLogout();
}

QCoro::Task<> AuthBloc::_onLogin(LoginRequested event)
{
    emitState(AuthLoading{});
    const auto result = co_await m_repository->login(event.username, event.password);
    if (result) {
        // The callback runs before AuthSuccess is emitted, and is skipped when the bloc was closed
        // while the sign-in awaited the server.
        if (m_onSignedIn && !isClosed())
            m_onSignedIn();
        emitState(AuthSuccess{});
    } else
        emitState(AuthError{result.error().message});
}

QCoro::Task<> AuthBloc::_onCheckStatus()
{
    emitState(AuthLoading{});
    const bool hasSession = co_await m_repository->checkSession();
    emitState(hasSession ? AuthState{AuthSuccess{}} : AuthState{AuthInitial{}});
}

QCoro::Task<> AuthBloc::_onLogout()
{
    co_await m_repository->logout();
    emitState(AuthInitial{});
}
