/*
 * Holds values in a hash for the life of the object. Each coroutine completes without suspending,
 * writing an existing key replaces its value, and removing an absent key does nothing.
 */
#include "core/storage/memory_secure_store.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}
