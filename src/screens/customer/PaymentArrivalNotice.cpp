/*
 * Announces a paid charge through up to three channels, unless the operator already has the window
 * in front. paymentConfirmed() asks isLookedAt() first, and then each channel is used or skipped
 * independently of the others.
 */
#include "screens/customer/PaymentArrivalNotice.h"

#include "platform/DesktopNotifier.h"
#include "platform/SoundPlayer.h"

#include <QApplication>

PaymentArrivalNotice::PaymentArrivalNotice(QWidget *window, DesktopNotifier *notifier, SoundPlayer *sound,
                                           std::function<bool()> soundEnabled, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_notifier(notifier)
    , m_sound(sound)
    , m_soundEnabled(std::move(soundEnabled))
{
}

QString PaymentArrivalNotice::bodyFor(const QString &valueText, const QString &tradeName)
{
    const QString name = tradeName.trimmed();
    // A blank name gives "R$ 12,34 recebido."; the name "Loja" gives "R$ 12,34 recebido em Loja."
    if (name.isEmpty())
        return QStringLiteral("%1 recebido.").arg(valueText);
    return QStringLiteral("%1 recebido em %2.").arg(valueText, name);
}

bool PaymentArrivalNotice::isLookedAt() const
{
    // A window already destroyed counts as not looked at, so the notification and the sound still
    // go out.
    if (!m_window)
        return false;
    const QWidget *top = m_window->window();
    return top->isVisible() && !top->isMinimized() && top->isActiveWindow();
}

void PaymentArrivalNotice::paymentConfirmed(const QString &valueText, const QString &tradeName)
{
    if (isLookedAt())
        return;
    if (m_notifier)
        m_notifier->notify(title, bodyFor(valueText, tradeName));
    if (m_window)
        QApplication::alert(m_window->window());
    // An empty function must not be called, as std::function would throw, so it is tested first.
    if (m_sound && (!m_soundEnabled || m_soundEnabled()))
        m_sound->playPaymentSound();
}
