#include "EventWaits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace {
bool waitForTimer(int ms, int timeoutMs)
{
    bool fired = false;
    // Owns the timer's connection: a wait that gives up leaves nothing to fire later.
    QObject context;
    QTimer::singleShot(ms, Qt::PreciseTimer, &context, [&fired] { fired = true; });
    return waitUntil([&fired] { return fired; }, timeoutMs);
}
} // namespace

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    bool late = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&late] { late = true; });
    limit.start(timeoutMs);
    // Wakes the loop to look again when only another thread changed something.
    QTimer heartbeat;
    heartbeat.start(10);
    while (!late) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return true;
    }
    return done();
}

bool turnEventLoop(int timeoutMs)
{
    return waitForTimer(0, timeoutMs);
}

bool outlastTimersDueWithin(int ms)
{
    return waitForTimer(ms, ms + 30000);
}
