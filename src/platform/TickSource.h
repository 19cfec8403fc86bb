#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// A steady source of redraw requests. Anything that animates or keeps a rhythm takes one,
// so tests can step it instead of waiting.
class TickSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;

Q_SIGNALS:
    void tick();
};

// Sixty ticks a second, on the interface thread, whether or not the window is shown: the
// rhythm is kept against a monotonic clock so timer jitter does not add up, and a stall
// (a suspended machine) restarts it instead of sending a burst of late ticks.
class FrameTickSource final : public TickSource {
    Q_OBJECT
public:
    static constexpr int ticksPerSecond = 60;

    explicit FrameTickSource(QObject *parent = nullptr);

    void start() override;
    void stop() override;
    [[nodiscard]] bool isActive() const override { return m_active; }

private:
    void scheduleNext();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_index = 0;
    bool m_active = false;
};

// Milliseconds from a fixed, arbitrary origin that never goes backwards.
using MonotonicClock = std::function<qint64()>;

// The clock of the running application.
MonotonicClock steadyClock();
