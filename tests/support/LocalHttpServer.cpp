/*
 * Serves canned answers over loopback TCP, driven by the event loop. Bytes from a connection
 * gather in a buffer until the blank line that ends the headers; then the path is counted, looked
 * up and answered, with 404 for an unknown one. Held answers wait in a shared list until they are
 * released.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // One buffer per connection, kept alive by the lambda, since a request may arrive in
            // several reads.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->contains("\r\n\r\n")) {
                    const QByteArray request = *buffer;
                    buffer->clear();
                    answer(socket, request);
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool LocalHttpServer::listen()
{
    // Port 0 lets the system pick a free port, so port() and url() are of use only after this
    // succeeds.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 LocalHttpServer::port() const
{
    return m_server.serverPort();
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LocalHttpServer::serve(const QString &path, const Response &response)
{
    m_responses.insert(path, response);
}

void LocalHttpServer::answer(QTcpSocket *socket, const QByteArray &request)
{
    const QList<QByteArray> firstLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = firstLine.size() >= 2 ? QString::fromUtf8(firstLine[1]) : QString();
    m_counts[path] += 1;
    const bool known = m_responses.contains(path);
    const Response r = known ? m_responses.value(path) : Response{404, "text/plain", "not found"};

    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\n";
    if (r.sendLength)
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (r.hold) {
        // Integer half: a 5-byte body sends 2 bytes now and keeps 3 for release(), while
        // Content-Length already announces all 5.
        const qsizetype half = r.body.size() / 2;
        socket->write(head + r.body.left(half));
        socket->flush();
        m_held.append({socket, r.body.mid(half)});
        return;
    }
    socket->write(head + r.body);
    socket->disconnectFromHost();
}

void LocalHttpServer::release()
{
    for (auto &[socket, rest] : m_held) {
        // Null when the client hung up first, since a disconnected socket deletes itself.
        if (!socket)
            continue;
        socket->write(rest);
        socket->disconnectFromHost();
    }
    m_held.clear();
}

quint16 LocalHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
