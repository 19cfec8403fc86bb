#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class QTcpSocket;

namespace sandbox {

// Writes the answers of one connection a slice at a time, as the socket drains. A TLS socket
// handed a large answer at once encrypts all of it into one buffer that grows by copying,
// which made a 10,000-charge history take a quarter of a second to leave.
class WireWriter : public QObject {
public:
    explicit WireWriter(QTcpSocket *socket, QObject *parent = nullptr);

    void enqueue(QByteArray wire, bool closeAfter);
    // An answer in pieces (head, then the body as kept), written in order without joining them.
    void enqueue(QList<QByteArray> pieces, bool closeAfter);
    bool isEmpty() const { return m_queue.isEmpty(); }
    // Called whenever the last queued answer has been handed to the socket.
    void setOnEmptied(std::function<void()> onEmptied) { m_onEmptied = std::move(onEmptied); }

private:
    struct Pending {
        QList<QByteArray> pieces;
        qsizetype piece = 0;  // the one being written
        qsizetype offset = 0; // into it
        bool closeAfter = false;
    };
    static constexpr qint64 Slice = 256 * 1024;

    qint64 waiting() const;
    void pump();

    QTcpSocket *m_socket;
    QList<Pending> m_queue;
    bool m_pumping = false;
    std::function<void()> m_onEmptied;
};

} // namespace sandbox
