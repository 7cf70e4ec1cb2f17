#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

// The process-wide, type-keyed service registry. Two kinds of registration:
//  - an instance (resolved once, e.g. after an asynchronous start): every
//    lookup returns that object;
//  - a lazy singleton: a factory that runs at the first lookup; every later
//    lookup returns the object it made.
// Nothing is unregistered in the product; tests call reset() between cases.
// Lookups happen on the UI thread only.
class ServiceLocator {
public:
    static ServiceLocator& instance();

    template <typename T>
    void registerInstance(std::shared_ptr<T> object)
    {
        Entry entry;
        entry.object = std::shared_ptr<void>(object);
        m_entries[typeid(T)] = std::move(entry);
    }

    template <typename T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> factory)
    {
        Entry entry;
        entry.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); };
        m_entries[typeid(T)] = std::move(entry);
    }

    template <typename T>
    bool isRegistered() const
    {
        return m_entries.contains(typeid(T));
    }

    // The registered object; a lazy singleton is created here on first use.
    // Looking up a type that was never registered is a programming error.
    template <typename T>
    std::shared_ptr<T> get()
    {
        auto it = m_entries.find(typeid(T));
        if (it == m_entries.end())
            throw std::logic_error(std::string("service not registered: ") + typeid(T).name());
        Entry& entry = it->second;
        if (!entry.object) {
            // Move the factory out first: a factory may look up other services,
            // which can rehash the table and invalidate `entry`.
            auto factory = std::move(entry.factory);
            auto made = factory();
            m_entries[typeid(T)].object = made;
        }
        return std::static_pointer_cast<T>(m_entries[typeid(T)].object);
    }

    // Forget every registration (tests only).
    void reset() { m_entries.clear(); }

private:
    struct Entry {
        std::shared_ptr<void> object;
        std::function<std::shared_ptr<void>()> factory;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
};

// Short form used across the app: sl<StudentsRepository>().
template <typename T>
std::shared_ptr<T> sl()
{
    return ServiceLocator::instance().get<T>();
}

// The registered object, or null when none is (screens shown in tests
// without the whole registry).
template <typename T>
std::shared_ptr<T> slIfRegistered()
{
    auto& registry = ServiceLocator::instance();
    return registry.isRegistered<T>() ? registry.get<T>() : nullptr;
}
