#pragma once

#include "core/storage/memory_secure_store.h"
#include "core/storage/secure_store.h"

#include <QString>

// The platform's keychain (QtKeychain, service "vestra"). When the keychain
// does not answer (no secret service, no session bus), the store says so
// once in the log and keeps values in memory only for the rest of the
// process: nothing is ever written to disk in the clear.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("vestra"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // True once the store has fallen back to memory.
    bool usesMemoryOnly() const { return m_memoryOnly; }

private:
    void _fallBackToMemory(const QString& reason);

    QString m_service;
    bool m_memoryOnly = false;
    MemorySecureStore m_memory;
};
