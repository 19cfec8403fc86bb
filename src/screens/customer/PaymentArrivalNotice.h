#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class DesktopNotifier;
class SoundPlayer;

// Tells the operator that a charge has been paid while Tarvo's window is not being looked at
// (minimised, or another window active): a desktop notification with the value and the shop's
// trade name, the window's request for attention (a blinking task-bar entry), and the
// payment chime when the operator has not turned sounds off. While the window is the active
// one the screen itself says so, and the notice does nothing.
class PaymentArrivalNotice : public QObject {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Pagamento confirmado!");

    // `notifier` and `sound` may be null (nothing is shown or played for them) and must outlive
    // this notice; `soundEnabled` is asked at every payment (empty: sounds are on).
    PaymentArrivalNotice(QWidget *window, DesktopNotifier *notifier, SoundPlayer *sound,
                         std::function<bool()> soundEnabled, QObject *parent = nullptr);

    // The notification's text: the value as shown ("R$ 12,34") and the trade name.
    [[nodiscard]] static QString bodyFor(const QString &valueText, const QString &tradeName);

    // A charge was found paid: when `window` is minimised or not the active window, the
    // notification, the attention request and (when enabled) the sound.
    void paymentConfirmed(const QString &valueText, const QString &tradeName);

private:
    [[nodiscard]] bool isLookedAt() const;

    QPointer<QWidget> m_window;
    DesktopNotifier *m_notifier;
    SoundPlayer *m_sound;
    std::function<bool()> m_soundEnabled;
};
