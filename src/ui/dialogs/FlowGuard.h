#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Runs a flow without waiting for it. If it throws, the operator sees "Algo deu errado!"
// instead of the application ending or waiting for ever; the flow's own waiting dialogs
// were closed by their handles (LoadingDialog) as the flow unwound, and nobody else's is
// touched.
void runGuarded(QCoro::Task<> flow);
// The same, for a flow made here: a throw while making it is caught too.
void runGuarded(std::function<QCoro::Task<>()> makeFlow);

// Runs a plain action (a button's, a field's, a menu item's, the back arrow's) with the
// same protection.
void guardedCall(const std::function<void()> &action);

namespace flowdetail {
// Runs `step` now, or keeps it for later while a DeliveryHold holds `context`.
void deliverOrHold(QObject *context, std::function<void()> step);

template <typename Self, typename Deliver, typename... Result>
void deliver(Self *context, Deliver &deliver, Result &&...result)
{
    if constexpr (std::is_invocable_v<Deliver &, Self *, Result...>)
        std::invoke(deliver, context, std::forward<Result>(result)...);
    else
        std::invoke(deliver, std::forward<Result>(result)...);
}

template <typename Self, typename T, typename Deliver>
QCoro::Task<> awaitThenDeliver(QPointer<Self> context, QCoro::Task<T> task, Deliver deliver)
{
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        deliverOrHold(context, [context, deliver = std::move(deliver)]() mutable {
            if (context)
                flowdetail::deliver(context.data(), deliver);
        });
    } else {
        T answer = co_await std::move(task);
        // Shared, so that a step kept by a hold stays copyable whatever T is.
        auto result = std::make_shared<T>(std::move(answer));
        deliverOrHold(context, [context, deliver = std::move(deliver), result]() mutable {
            if (context)
                flowdetail::deliver(context.data(), deliver, std::move(*result));
        });
    }
}
} // namespace flowdetail

// Ties a flow to the object it answers: awaits `task` and hands its result to `deliver`
// only if `context` still lives then; the flow itself goes on whether or not it does.
// `deliver` is a member of Self (called on `context`), a callable taking the context and
// the result, or one taking only the result (nothing for a Task<>). A throw, from the task
// or from `deliver`, shows the alert of runGuarded. While a DeliveryHold holds `context`,
// the result waits for its release instead.
template <typename Self, typename T, typename Deliver> void runFor(Self *context, QCoro::Task<T> task, Deliver deliver)
{
    static_assert(std::is_base_of_v<QObject, Self>, "a flow is tied to a QObject");
    runGuarded(flowdetail::awaitThenDeliver(QPointer<Self>(context), std::move(task), std::move(deliver)));
}

// Keeps, from its making until release() (or its end), what flows tied to `context` with
// runFor deliver, and then hands it over in the order it came. A widget that starts its
// request before it builds the parts that show the answer holds its deliveries while it
// builds them: an answer that ends at once (a request that could not even be made) then
// meets the parts it is for. A context that goes first takes what was kept with it.
class DeliveryHold {
public:
    explicit DeliveryHold(QObject *context);
    ~DeliveryHold();
    DeliveryHold(const DeliveryHold &) = delete;
    DeliveryHold &operator=(const DeliveryHold &) = delete;

    void release();

private:
    QPointer<QObject> m_kept;
    int m_unwinding; // exceptions in flight when made: more at the end means the maker threw
};
