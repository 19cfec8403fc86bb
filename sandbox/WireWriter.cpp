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
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, &WireWriter::pump);
}

void WireWriter::enqueue(QByteArray wire, bool closeAfter)
{
    m_queue.append({std::move(wire), 0, closeAfter});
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
    while (!m_queue.isEmpty() && waiting() < Slice) {
        Pending &head = m_queue.first();
        const qint64 size = std::min<qint64>(Slice, head.wire.size() - head.offset);
        if (size > 0 && m_socket->write(head.wire.constData() + head.offset, size) != size)
            return; // the connection failed; the socket ends it
        head.offset += size;
        if (head.offset < head.wire.size())
            continue;
        const bool close = head.closeAfter;
        m_queue.removeFirst();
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
