#pragma once

#include <QByteArray>
#include <QHash>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>

// A small registry of lazily created singletons: a factory is registered once, the instance
// is made on the first request and kept until the registry goes away.
class ServiceRegistry {
public:
    template <typename T> void registerLazySingleton(std::function<std::unique_ptr<T>()> factory)
    {
        auto &slot = m_slots[key<T>()];
        slot.instance.reset();
        slot.factory = [factory]() {
            return std::shared_ptr<void>(factory().release(), [](void *p) { delete static_cast<T *>(p); });
        };
    }

    template <typename T> [[nodiscard]] bool isRegistered() const { return m_slots.contains(key<T>()); }

    // The one instance of T, made on first use. Throws std::logic_error if T was never registered.
    template <typename T> T &get()
    {
        auto it = m_slots.find(key<T>());
        if (it == m_slots.end())
            throw std::logic_error(std::string("service not registered: ") + typeid(T).name());
        if (!it->instance)
            it->instance = it->factory();
        return *static_cast<T *>(it->instance.get());
    }

    // Drops every registration and instance (tests start from a clean registry).
    void reset() { m_slots.clear(); }

    // A new application context keeps what was registered (start-up registers before the root
    // exists) and makes every instance anew.
    static std::shared_ptr<ServiceRegistry> carriedFrom(const ServiceRegistry &registry)
    {
        auto carried = std::make_shared<ServiceRegistry>();
        for (auto it = registry.m_slots.cbegin(); it != registry.m_slots.cend(); ++it)
            carried->m_slots[it.key()].factory = it->factory;
        return carried;
    }

private:
    struct Slot {
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> instance;
    };
    template <typename T> static QByteArray key() { return QByteArray(typeid(T).name()); }
    QHash<QByteArray, Slot> m_slots;
};

// The application's registry, the one of the application context in force: the shared handle
// through which start-up registers services and their users ask for the one instance.
ServiceRegistry &singleton();
