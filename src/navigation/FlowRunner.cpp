#include "navigation/FlowRunner.h"

namespace {
QCoro::Task<> guard(QCoro::Task<> flow, std::function<void(std::exception_ptr)> onError)
{
    std::exception_ptr error;
    try {
        co_await std::move(flow);
    } catch (...) {
        error = std::current_exception();
    }
    if (error && onError)
        onError(error);
}
} // namespace

void runDetached(QCoro::Task<> flow, std::function<void(std::exception_ptr)> onError)
{
    // The returned task is dropped on purpose: QCoro frees the frame once the flow completes.
    guard(std::move(flow), std::move(onError));
}
