#pragma once

#include "core/storage/secure_store.h"

#include <QHash>

// Keeps values in memory for the life of the object (tests, and the
// fallback when the platform has no keychain).
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QHash<QString, QString> m_values;
};
