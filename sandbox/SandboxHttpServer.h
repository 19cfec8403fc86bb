#pragma once

#include <QAbstractHttpServer>

#include <functional>

class QTcpSocket;

namespace sandbox {

// The HTTP(S) listener: hands every parsed request with its connection to one handler, which
// writes the answer itself (so it can delay it, shape it freely or drop the connection).
class SandboxHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;

    explicit SandboxHttpServer(Handler handler, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};

} // namespace sandbox
