#include "ui/dialogs/FlowGuard.h"

#include "navigation/FlowRunner.h"
#include "server/ErrorMessage.h"
#include "ui/dialogs/AlertMessage.h"

#include <QList>

namespace {
void recover()
{
    alertMessage(ErrorMessage::genericTitle, ErrorMessage::generic);
}

// The steps a DeliveryHold keeps: a child of the held context, so that they go with it.
class KeptDeliveries : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QList<std::function<void()>> steps;
};

KeptDeliveries *keptFor(QObject *context)
{
    return context ? context->findChild<KeptDeliveries *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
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

void flowdetail::deliverOrHold(QObject *context, std::function<void()> step)
{
    if (KeptDeliveries *kept = keptFor(context))
        kept->steps.append(std::move(step));
    else
        step();
}

DeliveryHold::DeliveryHold(QObject *context)
    : m_kept(context && !keptFor(context) ? new KeptDeliveries(context) : nullptr)
    , m_unwinding(std::uncaught_exceptions())
{
}

DeliveryHold::~DeliveryHold()
{
    // A context whose making threw is no place to deliver to: what was kept is dropped.
    if (std::uncaught_exceptions() > m_unwinding)
        delete m_kept.data();
    release();
}

void DeliveryHold::release()
{
    if (!m_kept)
        return;
    // Taken before the first step runs: a flow that a step starts delivers directly.
    const QList<std::function<void()>> steps = std::move(static_cast<KeptDeliveries *>(m_kept.data())->steps);
    delete m_kept.data();
    for (const auto &step : steps)
        guardedCall(step);
}

#include "FlowGuard.moc"
