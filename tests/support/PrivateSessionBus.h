#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus session bus of the test's own: a dbus-daemon listening on a socket in a temporary
// folder, with a configuration that starts no service by itself (whatever notification
// daemon this machine has stays out), stopped when this object goes. Nothing of the user's
// own session is reached. Where dbus-daemon is not installed the bus does not run, and
// errorString() says why: the tests that need it skip.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    [[nodiscard]] bool isRunning() const { return !m_address.isEmpty(); }
    // The bus's address, for QDBusConnection::connectToBus; empty when it does not run.
    [[nodiscard]] const QString &address() const { return m_address; }
    [[nodiscard]] const QString &errorString() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};
