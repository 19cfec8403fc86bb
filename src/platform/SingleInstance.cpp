#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
constexpr QByteArrayView activateMessage = "activate\n";
constexpr int connectTimeoutMs = 2000;
constexpr int lockTimeoutMs = 10000;
} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::nameFor(const QString &runtimeDir)
{
    // The runtime folder is the user's own (XDG_RUNTIME_DIR, or the profile folder on
    // Windows), so its hash names one socket per user, short enough for a socket path.
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(runtimeDir).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("tarvo-") + QString::fromLatin1(hash.left(24));
}

QString SingleInstance::defaultName()
{
    return nameFor(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

bool SingleInstance::claim()
{
    if (m_server)
        return true;
    // Two copies started at the same moment take turns: the lock makes "is one listening?"
    // and "then I listen" one step. A lock left by a crashed copy is taken over.
    // The lock lives in the user's own runtime folder, where no other user can take it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    QLockFile lock(QDir(folder).filePath(m_name + QStringLiteral(".lock")));
    lock.setStaleLockTime(0);
    const bool locked = lock.tryLock(lockTimeoutMs);

    if (askRunningCopy())
        return false;

    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: whatever is left under the name belongs to a copy that is gone.
    QLocalServer::removeServer(m_name);
    if (!server->listen(m_name)) {
        // Without the socket this copy still runs; only the check for others is lost.
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_name), qPrintable(server->errorString()));
        delete server;
        if (locked)
            lock.unlock();
        return true;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

bool SingleInstance::askRunningCopy() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(activateMessage.data(), activateMessage.size());
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto readMessages = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == activateMessage.toByteArray())
                    Q_EMIT activationRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessages);
        readMessages(); // what arrived with the connection
    }
}
