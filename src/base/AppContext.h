#pragma once

#include <QRecursiveMutex>

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

// The state the whole run shares — the navigator in force, the service registry, the payment
// server's settings, the request workers, the caches of pictures and shadows, the fakes tests
// put in for time — held by one owner. The root of the application makes one and drops it;
// a test can make its own the same way. While one lives it is the context in force; dropping
// it brings back the one before. Without any, the process has one of its own, made on first use
// (tools and narrow tests that build no root).
//
// It names none of its parts: each subsystem declares its own part type (often private to one
// source file) and asks for it with part<T>(), which makes it on first use. The parts go with
// their context, the last made first.
class AppContext {
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The context in force. Safe to call from any thread.
    static AppContext &current();

    // This context's T, made with T's default constructor on first use. A part type that
    // declares `static std::shared_ptr<T> carriedFrom(const T &)` is set-up rather than state
    // (registrations, fakes, trust): a new context starts from a copy of the one in force.
    template <typename T> T &part() { return *shared<T>(); }

    // The same, held: a flow or a worker thread that may outlive the context keeps its part.
    template <typename T> std::shared_ptr<T> shared()
    {
        Carry carry;
        if constexpr (requires(const T &t) { T::carriedFrom(t); })
            carry = [](const void *from) -> std::shared_ptr<void> {
                return T::carriedFrom(*static_cast<const T *>(from));
            };
        return std::static_pointer_cast<T>(obtain(
            typeid(T), [] { return std::static_pointer_cast<void>(std::make_shared<T>()); }, carry));
    }

private:
    using Carry = std::function<std::shared_ptr<void>(const void *)>;
    struct Part {
        std::type_index type;
        std::shared_ptr<void> object;
        Carry carry;
    };
    struct ProcessTag {};
    explicit AppContext(ProcessTag);

    std::shared_ptr<void> obtain(std::type_index type, const std::function<std::shared_ptr<void>()> &make,
                                 const Carry &carry);
    void clear();

    // Recursive: a part made on first use may ask for another one.
    mutable QRecursiveMutex m_mutex;
    std::vector<Part> m_parts; // in the order made
};
