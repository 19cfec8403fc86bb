#include "navigation/FlowRunner.h"

#include <QString>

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

QString describeException(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
    return {};
}
