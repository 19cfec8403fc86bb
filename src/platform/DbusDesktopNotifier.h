#pragma once

#include "platform/DesktopNotifier.h"

#include <QDBusConnection>

#include <memory>
#include <optional>

class QObject;

// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the D-Bus session bus), as the application "Tarvo" with its desktop icon. A notification is
// sent without waiting for the service's answer. Where there is no bus, or no service on it,
// the notification is dropped and one console line says so, the first time only.
class DbusDesktopNotifier final : public DesktopNotifier {
public:
    // Over the session bus, connected when the first notification is sent.
    DbusDesktopNotifier();
    // Over `bus` (tests give a private one).
    explicit DbusDesktopNotifier(QDBusConnection bus);
    ~DbusDesktopNotifier() override;
    DbusDesktopNotifier(const DbusDesktopNotifier &) = delete;
    DbusDesktopNotifier &operator=(const DbusDesktopNotifier &) = delete;

    void notify(const QString &title, const QString &body) override;

    // How many notifications sent have had no answer yet.
    [[nodiscard]] int callsUnderWay() const { return m_underWay; }

private:
    // One console line for the first notification that could not be shown.
    void reportFailure(const QString &reason);

    std::optional<QDBusConnection> m_bus;
    // Owns the watchers of the calls under way: none answers after this notifier is gone.
    std::unique_ptr<QObject> m_calls;
    int m_underWay = 0;
    bool m_reported = false;
};
