#pragma once

#include <QString>

#include <variant>

// No session: the sign-in form is shown.
struct AuthInitial {
    bool operator==(const AuthInitial&) const = default;
};
// A session check or a sign-in is under way.
struct AuthLoading {
    bool operator==(const AuthLoading&) const = default;
};
struct AuthSuccess {
    bool operator==(const AuthSuccess&) const = default;
};
// The last sign-in failed.
struct AuthError {
    QString message;
    bool operator==(const AuthError&) const = default;
};

using AuthState = std::variant<AuthInitial, AuthLoading, AuthSuccess, AuthError>;
