/*
 * Feeds queued answers to a connection in bounded portions, keeping about one Slice waiting in the
 * socket. Both enqueue forms add an entry to m_queue and start pump(), which writes as much as
 * fits and returns without blocking. The socket's progress signals call pump() again, so the
 * position kept in the head entry is where the next write resumes. Answers leave strictly in the
 * order they were queued, and one marked closeAfter ends the connection.
 */
#include "sandbox/WireWriter.h"

#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>

namespace sandbox {

WireWriter::WireWriter(QTcpSocket *socket, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
{
    connect(socket, &QIODevice::bytesWritten, this, &WireWriter::pump);
    // On a TLS socket bytesWritten tells of plain bytes passed to encryption, not of bytes sent.
    // Without this second signal, a pump stopped by a full encrypted buffer would not be woken as
    // that buffer drains.
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, &WireWriter::pump);
}

void WireWriter::enqueue(QByteArray wire, bool closeAfter)
{
    enqueue(QList<QByteArray>{std::move(wire)}, closeAfter);
}

void WireWriter::enqueue(QList<QByteArray> pieces, bool closeAfter)
{
    m_queue.append({std::move(pieces), 0, 0, closeAfter});
    pump();
}

qint64 WireWriter::waiting() const
{
    qint64 bytes = m_socket->bytesToWrite();
    if (auto *tls = qobject_cast<QSslSocket *>(m_socket))
        bytes += tls->encryptedBytesToWrite();
    return bytes;
}

void WireWriter::pump()
{
    // A write can report progress at once; the loop below picks that up itself.
    if (m_pumping || m_queue.isEmpty())
        return;
    m_pumping = true;
    const auto done = qScopeGuard([this] { m_pumping = false; });
    // With nothing waiting, a single piece of 300,000 bytes gets 262,144 written now and 37,856
    // left for a later round. An empty piece has size 0 and is stepped over without a write.
    qint64 room = Slice - waiting();
    while (!m_queue.isEmpty() && room > 0) {
        Pending &head = m_queue.first();
        while (head.piece < head.pieces.size() && room > 0) {
            const QByteArray &piece = head.pieces.at(head.piece);
            const qint64 size = std::min<qint64>(room, piece.size() - head.offset);
            if (size > 0 && m_socket->write(piece.constData() + head.offset, size) != size)
                return; // the connection failed; the socket ends it
            head.offset += size;
            room -= size;
            if (head.offset < piece.size())
                break;
            // Written pieces are let go at once: the answer's memory shrinks as it leaves.
            head.pieces[head.piece] = QByteArray();
            ++head.piece;
            head.offset = 0;
        }
        if (head.piece < head.pieces.size()) {
            room = Slice - waiting();
            continue;
        }
        const bool close = head.closeAfter;
        m_queue.removeFirst();
        // Answers queued behind a closing one are dropped, and the emptied callback is not called.
        // disconnectFromHost() still sends what the socket already holds before it closes.
        if (close) {
            m_queue.clear();
            m_socket->disconnectFromHost();
            return;
        }
    }
    if (m_queue.isEmpty() && m_onEmptied) {
        m_pumping = false; // the callback may queue the next answer
        m_onEmptied();
    }
}

} // namespace sandbox
