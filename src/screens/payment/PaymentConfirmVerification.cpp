/*
 * Waits for a charge to be paid. While the payment has no status, ticks drive a countdown bar and
 * start a server check every so many redraws; when the time is up, the bar gives way to a button
 * for checking by hand. Both kinds of check lead to finished(), which acts once and hands control
 * to the owner's callback. The tick source and the clock come from a factory kept in the
 * application context, so they can be replaced before a panel is built.
 */
#include "screens/payment/PaymentConfirmVerification.h"

#include "base/AppContext.h"
#include "payments/PaymentController.h"
#include "ui/accessible/Accessible.h"
#include "ui/dialogs/AlertMessage.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/dialogs/LoadingAlert.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/IconLabel.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Where the panels of an application context take their timing from. Set-up, not state: a
// new context keeps what was set before it.
struct TimingInForce {
    PaymentConfirmVerification::TimingFactory factory;

    static std::shared_ptr<TimingInForce> carriedFrom(const TimingInForce &timing)
    {
        return std::make_shared<TimingInForce>(timing);
    }
};

PaymentConfirmVerification::TimingFactory &timingFactory()
{
    return AppContext::current().part<TimingInForce>().factory;
}

PaymentConfirmVerification::Timing makeTiming()
{
    // The factory is copied before it is called, so it stays alive even if the call itself sets
    // another one.
    if (const auto factory = timingFactory())
        return factory();
    return {std::make_unique<FrameTickSource>(), steadyClock()};
}
} // namespace

void PaymentConfirmVerification::setTimingFactory(TimingFactory factory)
{
    timingFactory() = std::move(factory);
}

PaymentConfirmVerification::PaymentConfirmVerification(std::shared_ptr<Payment> payment,
                                                       std::function<void()> onPaymentFinished, QWidget *parent)
    : QWidget(parent)
    , m_payment(std::move(payment))
    , m_onPaymentFinished(std::move(onPaymentFinished))
    , m_stack(new QStackedLayout(this))
    , m_bar(new CountdownBar)
{
    setObjectName(QStringLiteral("paymentConfirmVerification"));
    const auto &theme = MyThemes::of();
    m_bar->setObjectName(QStringLiteral("countdownBar"));
    m_bar->setAccessibleName(QStringLiteral("Tempo restante da verificação automática"));

    m_button = new ButtonBase({
        .text = QStringLiteral("Verificar pagamento"),
        .onPressed = [this] { verifyByButton(); },
        .leadingIcon = new IconLabel(MaterialIcons::attachMoney, 22, Qt::white),
        .height = 45,
        .color = theme.primaryColor(),
        .textColor = Qt::white,
    });
    m_button->setObjectName(QStringLiteral("verifyPaymentButton"));
    m_button->setAccessibleName(QStringLiteral("Verificar pagamento"));

    // The bar sits in a box as tall as the button would be, so the view does not jump
    // when one replaces the other.
    auto *barBox = new QWidget;
    auto *barLayout = new QVBoxLayout(barBox);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(m_bar, 0, Qt::AlignTop);
    // Pages are numbered in the order they are added: the bar is 0 and the button 1, and the
    // setCurrentIndex() calls rely on it.
    m_stack->addWidget(barBox);
    // The button is at most 500 wide: centred under the QR code.
    auto *buttonBox = new QWidget;
    auto *buttonLayout = new QVBoxLayout(buttonBox);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(m_button, 0, Qt::AlignHCenter);
    m_stack->addWidget(buttonBox);

    // A payment that already has a status, or no payment at all, gets the button at once;
    // m_timing.ticks then stays null, which is why it is tested before each use.
    if (m_payment && !m_payment->status) {
        m_timing = makeTiming();
        m_startedAt = m_timing.clock();
        connect(m_timing.ticks.get(), &TickSource::tick, this, &PaymentConfirmVerification::onTick);
        m_timing.ticks->start();
        m_stack->setCurrentIndex(0);
    } else {
        setShowButton();
    }
}

PaymentConfirmVerification::~PaymentConfirmVerification()
{
    if (m_timing.ticks)
        m_timing.ticks->stop();
}

bool PaymentConfirmVerification::isTicking() const
{
    return m_timing.ticks && m_timing.ticks->isActive();
}

// Checks are counted in redraws but the countdown is measured by the clock. At 60 redraws a
// second, 180 of them take 3 seconds; at a slower rate there are fewer checks, yet the bar still
// ends on time.
void PaymentConfirmVerification::onTick()
{
    if (m_showButton)
        return;
    // tickCount starts at 1 and grows before the test, so the first check comes at the
    // 179th redraw (tickCount 180), then every 180 redraws.
    ++m_tickCount;
    if (m_tickCount % redrawsPerCheck == 0)
        runAutomaticCheck();
    // The check just started may already have ended the wait; the bar must not move after that.
    if (m_showButton || m_finished)
        return;

    const qint64 elapsed = m_timing.clock() - m_startedAt;
    m_countdown = elapsed >= countdownMs ? 0.0 : 1.0 - double(elapsed) / double(countdownMs);
    m_bar->setValue(m_countdown);
    // The exact comparison holds: 0.0 is assigned outright once the time is up, and any earlier
    // moment leaves a fraction above zero.
    if (m_countdown == 0.0) {
        // The button is shown before the signal, so listeners find the panel in its final state.
        setShowButton();
        Q_EMIT automaticChecksEnded();
    }
}

// Stops the ticks but cancels no check under way: a late answer that the charge is paid still
// reaches finished().
void PaymentConfirmVerification::setShowButton()
{
    m_showButton = true;
    if (m_timing.ticks)
        m_timing.ticks->stop();
    m_stack->setCurrentIndex(1);
}

void PaymentConfirmVerification::runAutomaticCheck()
{
    // Without an id there is nothing to ask the server. The countdown goes on, and the button
    // later tells the user why.
    if (!m_payment || !m_payment->id)
        return;
    Q_EMIT automaticCheckStarted();
    QCoro::Task<bool> check = implementVerifyPayment(*m_payment->id, VerifyOrigin::Automatic);
    // An unpaid answer is dropped silently, as a later check or the button will ask again.
    runFor(this, std::move(check), [](PaymentConfirmVerification *self, bool paid) {
        if (paid)
            self->finished();
    });
}

void PaymentConfirmVerification::verifyByButton()
{
    // The id is copied and the panel held by a guarded pointer, because the panel can be destroyed
    // while the check waits for the server or for a dialog.
    runGuarded([self = QPointer<PaymentConfirmVerification>(this), id = m_payment ? m_payment->id : std::nullopt] {
        return buttonCheck(self, id);
    });
}

QCoro::Task<> PaymentConfirmVerification::buttonCheck(QPointer<PaymentConfirmVerification> self,
                                                      std::optional<qint64> id)
{
    if (!id) {
        co_await alertMessage(QStringLiteral("Não foi possível verificar o pagamento."),
                              QStringLiteral("O servidor não informou o número desta cobrança."));
        co_return;
    }
    // Normally closed by the verification itself; the handle closes it if the check ends
    // another way.
    const LoadingDialog loading = loadingAlert(QStringLiteral("Verificando..."));
    const bool paid = co_await implementVerifyPayment(*id, VerifyOrigin::Button);
    if (paid) {
        // With the panel gone there is no one left to notify, so a paid answer simply ends the
        // check.
        if (self)
            self->finished();
        co_return;
    }
    co_await alertMessage(QStringLiteral("Pagamento não realizado ainda!"));
}

void PaymentConfirmVerification::finished()
{
    // An automatic check and the button's can both report the same payment as paid; only the first
    // one runs the callback.
    if (m_finished)
        return;
    m_finished = true;
    if (m_timing.ticks)
        m_timing.ticks->stop();
    if (m_payment && m_payment->id)
        closeAutomaticCheckAlerts(*m_payment->id);
    // The action usually replaces the view that holds this panel: nothing here is touched
    // after it.
    const auto action = m_onPaymentFinished;
    if (action)
        action();
}

CountdownBar::CountdownBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Qt then skips clearing the background, so paintEvent() has to cover the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Accessible::setProgress(this, 100.0);
}

int CountdownBar::filledWidth(double value) const
{
    return int(std::lround(std::clamp(value, 0.0, 1.0) * width()));
}

void CountdownBar::setValue(double value)
{
    // Compared before m_value changes, so a repaint is asked for only when the fill moves by a
    // pixel. In a bar 400 wide, going from 0.5 to 0.499 stays at 200 and draws nothing; 0.498
    // gives 199 and repaints. The accessible value is updated either way.
    const bool visibleChange = filledWidth(value) != filledWidth(m_value);
    m_value = value;
    Accessible::setProgress(this, value * 100.0);
    if (visibleChange)
        update();
}

void CountdownBar::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    QColor track = MyThemes::of().primaryColor();
    track.setAlphaF(0.24f);
    // The track on the page background, so the opaque paint leaves nothing undrawn.
    p.fillRect(rect(), MyThemes::of().primaryBackground());
    p.fillRect(rect(), track);
    p.fillRect(QRect(0, 0, filledWidth(m_value), height()), MyThemes::of().primaryColor());
}
