#pragma once

#include <QCoroTask>
#include <QString>

// The server side of signing in and out.
class AuthRemoteDataSource {
public:
    virtual ~AuthRemoteDataSource() = default;

    // true when signed in and the token stored; false when the server answered
    // with a success status other than 200/201. Throws ServerException.
    virtual QCoro::Task<bool> login(QString username, QString password) = 0;
    // Never fails.
    virtual QCoro::Task<> logout() = 0;
    // The name of the user of the last sign-in on this computer (kept until
    // sign-out); empty when none is known.
    virtual QString signedInUserName() const { return {}; }
    // The signed-in account's role as the sign-in answer gave it ("admin",
    // "clerk"); empty when not known.
    virtual QString signedInRole() const { return {}; }
};
