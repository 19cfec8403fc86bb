#include "sandbox/SandboxHttpServer.h"

#include "sandbox/SandboxTypes.h"

#include <QSslSocket>

namespace sandbox {

namespace {

// What the socket decrypts ahead of the parser; the rest waits in the kernel.
constexpr qint64 ReadBufferBytes = 64 * 1024;

} // namespace

SandboxHttpServer::SandboxHttpServer(CertificateMaker::Identity identity, HttpConnection::Settings settings,
                                     HttpConnection::Handler handler, QObject *parent)
    : QTcpServer(parent)
    , m_identity(std::move(identity))
    , m_settings(std::move(settings))
    , m_handler(std::move(handler))
{
}

void SandboxHttpServer::incomingConnection(qintptr descriptor)
{
    if (m_open >= MaxConnections) {
        // Closed before the handshake: a refused connection costs no TLS work.
        QTcpSocket refused;
        if (refused.setSocketDescriptor(descriptor))
            refused.abort();
        return;
    }
    auto *socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setReadBufferSize(ReadBufferBytes);
    socket->setLocalCertificate(m_identity.certificate);
    socket->setPrivateKey(m_identity.key);
    socket->setProtocol(QSsl::TlsV1_2OrLater);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    auto *connection = new HttpConnection(socket, m_settings, m_handler, this);
    ++m_open;
    connect(connection, &QObject::destroyed, this, [this] { --m_open; });
    socket->startServerEncryption();
}

} // namespace sandbox
