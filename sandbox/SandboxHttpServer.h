#pragma once

#include <QTcpServer>

#include "sandbox/CertificateMaker.h"
#include "sandbox/HttpConnection.h"

namespace sandbox {

// The HTTPS listener: serves each accepted connection as HttpConnection, at most MaxConnections
// at once, and hands every request with its connection to one handler, which answers itself
// (so it can delay the answer, shape it freely or drop the connection).
class SandboxHttpServer : public QTcpServer {
    Q_OBJECT
public:
    SandboxHttpServer(CertificateMaker::Identity identity, HttpConnection::Settings settings,
                      HttpConnection::Handler handler, QObject *parent = nullptr);

    int openConnections() const { return m_open; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    CertificateMaker::Identity m_identity;
    HttpConnection::Settings m_settings;
    HttpConnection::Handler m_handler;
    int m_open = 0;
};

} // namespace sandbox
