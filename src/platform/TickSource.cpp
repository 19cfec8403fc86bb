/*
 * Re-arms a single-shot timer for each tick, with due times counted from start() rather than from
 * the previous tick.
 */
#include "platform/TickSource.h"

namespace {
// A tick this late (ms) is not caught up with: the rhythm starts again from now.
constexpr qint64 stallMs = 250;
} // namespace

FrameTickSource::FrameTickSource(QObject *parent)
    : TickSource(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_active)
            return;
        // Scheduled before emitting, so a listener calling stop() cancels the next tick.
        scheduleNext();
        Q_EMIT tick();
    });
}

void FrameTickSource::start()
{
    if (m_active)
        return;
    m_active = true;
    m_clock.start();
    m_index = 0;
    scheduleNext();
}

void FrameTickSource::stop()
{
    m_active = false;
    m_timer.stop();
}

void FrameTickSource::scheduleNext()
{
    const qint64 now = m_clock.elapsed();
    ++m_index;
    // Ticks fall due at 16, 33 and 50 ms, so rounding never accumulates. At 1000 ms with tick 4
    // due at 66, the index jumps to 61, due at 1016.
    qint64 due = m_index * 1000 / ticksPerSecond;
    if (now - due > stallMs) {
        m_index = now * ticksPerSecond / 1000 + 1;
        due = m_index * 1000 / ticksPerSecond;
    }
    m_timer.start(int(std::max<qint64>(0, due - now)));
}

MonotonicClock steadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}
