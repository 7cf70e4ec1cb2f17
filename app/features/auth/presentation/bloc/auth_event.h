/*
 * The three requests AuthBloc handles: sign in with the typed credentials, check for a stored
 * session, and sign out.
 */
#pragma once

#include <QString>

#include <variant>

struct LoginRequested {
    QString username;
    QString password;
    bool operator==(const LoginRequested&) const = default;
};
struct CheckAuthStatus {
    bool operator==(const CheckAuthStatus&) const = default;
};
struct LogoutRequested {
    bool operator==(const LogoutRequested&) const = default;
};

using AuthEvent = std::variant<LoginRequested, CheckAuthStatus, LogoutRequested>;
