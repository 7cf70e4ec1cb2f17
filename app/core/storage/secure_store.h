#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Protected storage for secrets (the session token under "auth_token").
// Values never appear in logs.
class SecureStore {
public:
    // The key of the session token, written by sign-in and removed by
    // sign-out and by any 401 answer.
    static inline const QString authTokenKey = QStringLiteral("auth_token");

    virtual ~SecureStore() = default;

    // The stored value, or nothing when the key is not stored.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a key that is not stored is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;
};
