#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

// A very small plain-HTTP server on 127.0.0.1 for tests: it answers GET requests for the
// paths it was given. A held path sends its headers and the first half of the body, then
// waits for release() (so a test can look at a download in progress).
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "application/octet-stream";
        QByteArray body;
        bool sendLength = true;
        bool hold = false;
    };

    explicit LocalHttpServer(QObject *parent = nullptr);

    bool listen();
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString url(const QString &path) const;
    void serve(const QString &path, const Response &response);
    // Sends the rest of every held answer.
    void release();
    [[nodiscard]] int requestCount(const QString &path) const { return m_counts.value(path); }

    // A port on 127.0.0.1 where nothing listens (bound for a moment, then closed).
    static quint16 closedPort();

private:
    void answer(QTcpSocket *socket, const QByteArray &request);

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QHash<QString, int> m_counts;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
};
