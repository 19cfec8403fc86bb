#include "ui/dialogs/FlowGuard.h"

#include "navigation/FlowRunner.h"
#include "server/ErrorMessage.h"
#include "ui/dialogs/AlertMessage.h"

namespace {
void recover()
{
    alertMessage(ErrorMessage::genericTitle, ErrorMessage::generic);
}
} // namespace

void runGuarded(QCoro::Task<> flow)
{
    runDetached(std::move(flow), [](std::exception_ptr) { recover(); });
}

void runGuarded(std::function<QCoro::Task<>()> makeFlow)
{
    QCoro::Task<> flow;
    try {
        flow = makeFlow();
    } catch (...) {
        recover();
        return;
    }
    runGuarded(std::move(flow));
}

void guardedCall(const std::function<void()> &action)
{
    try {
        if (action)
            action();
    } catch (...) {
        recover();
    }
}
