#pragma once

#include "core/error/failures.h"

#include <QCoroTask>
#include <QString>

// Signing in and out, and whether a session is stored.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // true when signed in; a Failure with the Arabic message otherwise.
    virtual QCoro::Task<Result<bool>> login(QString username, QString password) = 0;
    // Ends the session on the server (best effort) and removes the token.
    virtual QCoro::Task<> logout() = 0;
    // true when a non-empty session token is stored. No server call.
    virtual QCoro::Task<bool> checkSession() = 0;
    // The signed-in user's name as the sign-in answer gave it; empty when
    // not known (no session, or a server that does not name its users).
    virtual QString userName() const { return {}; }
    // The signed-in account's role, "admin" or "clerk", as the sign-in
    // answer gave it; empty when not known (a server without roles: nothing
    // is hidden, the server stays the guard).
    virtual QString role() const { return {}; }
};
