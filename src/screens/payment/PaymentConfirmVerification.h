#pragma once

#include "model/Payment.h"
#include "platform/TickSource.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ButtonBase;
class CountdownBar;
class QStackedLayout;

// Finds out whether a charge has been paid. A new charge (no status) shows a countdown bar
// that empties over two minutes while the charge is checked automatically every 180th
// redraw (every 3 s at 60 redraws a second); then the button "Verificar pagamento"
// replaces the bar. A charge that comes with a status offers the button at once. Once a
// check finds the charge paid, `onPaymentFinished` runs (once).
class PaymentConfirmVerification : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 countdownMs = 120'000;
    static constexpr int redrawsPerCheck = 180;

    // Where the redraw rhythm and the elapsed time come from. Tests replace the factory (of
    // the application context in force) to step both by hand.
    struct Timing {
        std::unique_ptr<TickSource> ticks;
        MonotonicClock clock;
    };
    using TimingFactory = std::function<Timing()>;
    static void setTimingFactory(TimingFactory factory);

    PaymentConfirmVerification(std::shared_ptr<Payment> payment, std::function<void()> onPaymentFinished,
                               QWidget *parent = nullptr);
    ~PaymentConfirmVerification() override;

    // The countdown, from 1.0 at the start down to 0.0 after two minutes.
    [[nodiscard]] double countdown() const { return m_countdown; }
    [[nodiscard]] bool showButton() const { return m_showButton; }
    [[nodiscard]] int tickCount() const { return m_tickCount; }
    [[nodiscard]] bool isTicking() const;
    [[nodiscard]] ButtonBase *verifyButton() const { return m_button; }
    // A new charge: the clock of the countdown and when, on its scale, the automatic checks
    // end.
    [[nodiscard]] const MonotonicClock &clock() const { return m_timing.clock; }
    [[nodiscard]] qint64 checksEndAt() const { return m_startedAt + countdownMs; }

Q_SIGNALS:
    // An automatic check was started (the panel's own rhythm, not the button).
    void automaticCheckStarted();
    // The countdown has run out: the automatic checks are over and the button is shown.
    void automaticChecksEnded();

private:
    void onTick();
    void setShowButton();
    void runAutomaticCheck();
    void verifyByButton();
    void finished();

    std::shared_ptr<Payment> m_payment;
    std::function<void()> m_onPaymentFinished;
    Timing m_timing;
    qint64 m_startedAt = 0;
    double m_countdown = 1.0;
    bool m_showButton = false;
    int m_tickCount = 1;
    bool m_finished = false;
    QStackedLayout *m_stack;
    CountdownBar *m_bar;
    ButtonBase *m_button;

    static QCoro::Task<> buttonCheck(QPointer<PaymentConfirmVerification> self, std::optional<qint64> id);
};

// The linear progress bar of the countdown: 5 high, the filled part in the primary colour.
// It repaints only when the filled width changes by a pixel or more.
class CountdownBar : public QWidget {
    Q_OBJECT
public:
    explicit CountdownBar(QWidget *parent = nullptr);

    void setValue(double value);
    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] int paintCount() const { return m_paints; }

    [[nodiscard]] QSize sizeHint() const override { return {100, 5}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] int filledWidth(double value) const;

    double m_value = 1.0;
    int m_paints = 0;
};
