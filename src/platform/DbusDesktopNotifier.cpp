/*
 * Sends each notification as an asynchronous D-Bus call and learns the outcome later, in the
 * handler of the watcher's finished signal. The connection is kept in m_bus, while m_underWay
 * counts the calls sent and not yet answered. A missing bus and an error reply both end in
 * reportFailure, which prints once for each notifier.
 */
#include "platform/DbusDesktopNotifier.h"

#include "base/ConsoleLine.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QVariantMap>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
// The name of the installed desktop entry and icon (packaging/linux).
const QString desktopEntry = QStringLiteral("br.com.tarvo.Tarvo");
} // namespace

DbusDesktopNotifier::DbusDesktopNotifier()
    : m_calls(std::make_unique<QObject>())
{
}

DbusDesktopNotifier::DbusDesktopNotifier(QDBusConnection bus)
    : m_bus(std::move(bus))
    , m_calls(std::make_unique<QObject>())
{
}

DbusDesktopNotifier::~DbusDesktopNotifier() = default;

void DbusDesktopNotifier::notify(const QString &title, const QString &body)
{
    // Set once and kept: if the bus is missing now, later notifications find the same disconnected
    // object and stop at the check below.
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    if (!m_bus->isConnected()) {
        const QString reason = m_bus->lastError().message();
        reportFailure(reason.isEmpty() ? QStringLiteral("no session bus") : reason);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // The C++ types decide the D-Bus types sent: uchar goes as a byte, where a plain 1 would go as
    // a 32-bit integer.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), desktopEntry},
        {QStringLiteral("category"), QStringLiteral("transfer.complete")},
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
    };
    // Application, no notification to replace, icon, summary, body, no actions, hints, and
    // the service's own display time.
    call << QStringLiteral("Tarvo") << uint(0) << desktopEntry << title << body << QStringList() << hints << -1;
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), m_calls.get());
    ++m_underWay;
    // With m_calls as the context object, destroying it also cuts this connection, so the lambda
    // cannot run with a dangling `this`.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_calls.get(),
                     [this](QDBusPendingCallWatcher *finished) {
                         --m_underWay;
                         if (finished->isError())
                             reportFailure(finished->error().message());
                         // The watcher is still emitting its signal here, so it must not be
                         // deleted on the spot.
                         finished->deleteLater();
                     });
}

void DbusDesktopNotifier::reportFailure(const QString &reason)
{
    if (m_reported)
        return;
    m_reported = true;
    ConsoleLine::print(QStringLiteral("Desktop notifications are not available: ") + reason);
}
