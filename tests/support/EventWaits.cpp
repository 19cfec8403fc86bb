#include "EventWaits.h"

#include <QObject>
#include <QTest>
#include <QTimer>

namespace {
bool waitForTimer(int ms, int timeoutMs)
{
    bool fired = false;
    // Owns the timer's connection: a wait that gives up leaves nothing to fire later.
    QObject context;
    QTimer::singleShot(ms, Qt::PreciseTimer, &context, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, timeoutMs);
}
} // namespace

bool turnEventLoop(int timeoutMs)
{
    return waitForTimer(0, timeoutMs);
}

bool outlastTimersDueWithin(int ms)
{
    return waitForTimer(ms, ms + 30000);
}
