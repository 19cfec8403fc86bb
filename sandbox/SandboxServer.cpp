#include "sandbox/SandboxServer.h"

#include "sandbox/CertificateMaker.h"
#include "sandbox/DemoData.h"
#include "sandbox/SandboxHttpServer.h"
#include "sandbox/SandboxRouter.h"
#include "sandbox/SandboxStore.h"

#include <QHash>
#include <QHttpServerRequest>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQueue>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <atomic>

namespace sandbox {

namespace {

// Enough for any test; a long-running standalone server does not grow without bound.
constexpr qsizetype MaxRecordedRequests = 10'000;

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

bool wantsClose(const QHttpServerRequest &request)
{
    return request.value("connection").trimmed().compare("close", Qt::CaseInsensitive) == 0;
}

// Writes the answers of one connection a slice at a time, as the socket drains. A TLS socket
// handed a large answer at once encrypts all of it into one buffer that grows by copying,
// which made a 10,000-charge history take a quarter of a second to leave.
class WireWriter : public QObject {
public:
    static WireWriter *of(QTcpSocket *socket)
    {
        // Found by name: without a meta-object of its own, a search by type would match any child.
        auto *writer = socket->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly);
        return writer ? static_cast<WireWriter *>(writer) : new WireWriter(socket);
    }

    void enqueue(QByteArray wire, bool closeAfter)
    {
        m_queue.append({std::move(wire), 0, closeAfter});
        pump();
    }

private:
    struct Pending {
        QByteArray wire;
        qsizetype offset = 0;
        bool closeAfter = false;
    };
    static constexpr qint64 Slice = 256 * 1024;
    static QString name() { return QStringLiteral("sandboxWireWriter"); }

    explicit WireWriter(QTcpSocket *socket)
        : QObject(socket)
        , m_socket(socket)
    {
        setObjectName(name());
        connect(socket, &QIODevice::bytesWritten, this, &WireWriter::pump);
        if (auto *tls = qobject_cast<QSslSocket *>(socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, this, &WireWriter::pump);
    }

    qint64 waiting() const
    {
        qint64 bytes = m_socket->bytesToWrite();
        if (auto *tls = qobject_cast<QSslSocket *>(m_socket))
            bytes += tls->encryptedBytesToWrite();
        return bytes;
    }

    void pump()
    {
        // A write can report progress at once; the loop below picks that up itself.
        if (m_pumping)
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
    }

    QTcpSocket *m_socket;
    QList<Pending> m_queue;
    bool m_pumping = false;
};

} // namespace

class SandboxServerPrivate {
public:
    explicit SandboxServerPrivate(SandboxOptions opts)
        : options(std::move(opts))
        , clock(options.clock ? options.clock : [] { return QDateTime::currentDateTimeUtc(); })
        , store(options.autoPayAfterSeconds)
        , router(store, DemoData::staticFiles(), clock)
    {
        // QR images are drawn when a charge's answer first needs them, not here: a large
        // generated history would otherwise keep the server from answering for seconds.
        DemoData::seed(store, clock(), options.generatedHistory);
    }

    void handle(const QHttpServerRequest &request, QTcpSocket *socket);
    static void send(QTcpSocket *socket, const QByteArray &wire, bool drop, bool closeAfter, int delayMs);

    SandboxOptions options;
    std::function<QDateTime()> clock;
    SandboxStore store;
    SandboxRouter router;
    std::optional<CertificateMaker::Identity> identity;
    SandboxHttpServer *http = nullptr;
    std::atomic<quint16> port{0};
    QString error; // written by start() only, before the host publishes its result

    mutable QMutex mutex; // guards scripts and received
    QHash<QString, QQueue<ScriptedAnswer>> scripts;
    QList<ReceivedRequest> received;
};

void SandboxServerPrivate::handle(const QHttpServerRequest &request, QTcpSocket *socket)
{
    ReceivedRequest record;
    record.method = methodName(request.method());
    record.path = request.url().path();
    record.rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
    record.headers = request.headers();
    record.body = request.body();

    std::optional<ScriptedAnswer> scripted;
    {
        QMutexLocker lock(&mutex);
        received.append(record);
        if (received.size() > MaxRecordedRequests)
            received.removeFirst();
        if (auto it = scripts.find(record.path); it != scripts.end() && !it->isEmpty()) {
            scripted = it->head();
            // times <= 0 stays until cleared; otherwise it counts down to its last use.
            if (it->head().times > 0 && --it->head().times == 0)
                it->dequeue();
        }
    }

    bool closeAfter = wantsClose(request);
    if (scripted) {
        SandboxAnswer answer;
        answer.status = scripted->status;
        answer.contentType = scripted->contentType;
        answer.body = scripted->body;
        answer.headers = scripted->headers;
        QByteArray wire = answer.toWire(closeAfter);
        if (scripted->cutShort && !answer.body.isEmpty()) {
            wire.chop(std::max<qsizetype>(1, answer.body.size() / 2));
            closeAfter = true;
        }
        send(socket, wire, scripted->dropConnection, closeAfter, scripted->delayMs);
        return;
    }
    const SandboxAnswer answer = router.answer({record.method, record.path, record.rawQuery});
    send(socket, answer.toWire(closeAfter), false, closeAfter, 0);
}

void SandboxServerPrivate::send(QTcpSocket *socket, const QByteArray &wire, bool drop, bool closeAfter, int delayMs)
{
    auto deliver = [socket = QPointer<QTcpSocket>(socket), wire, drop, closeAfter] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (drop) {
            socket->abort();
            return;
        }
        WireWriter::of(socket)->enqueue(wire, closeAfter);
    };
    if (delayMs <= 0)
        deliver();
    else
        QTimer::singleShot(delayMs, socket, deliver); // dies with the connection
}

SandboxServer::SandboxServer(SandboxOptions options, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<SandboxServerPrivate>(std::move(options)))
{
}

SandboxServer::~SandboxServer() = default;

bool SandboxServer::start()
{
    if (d->http)
        return d->port != 0;
    // The certificate's validity follows the real time: TLS peers check it against their own clock.
    d->error.clear();
    if (d->options.identity) {
        d->identity = d->options.identity;
    } else if (!d->options.certificatePem.isEmpty()) {
        const QSslCertificate certificate(d->options.certificatePem, QSsl::Pem);
        QSslKey key(d->options.keyPem, QSsl::Ec, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(d->options.keyPem, QSsl::Rsa, QSsl::Pem);
        if (!certificate.isNull() && !key.isNull())
            d->identity = CertificateMaker::Identity{certificate, key, d->options.certificatePem, d->options.keyPem};
        else
            d->identity.reset();
    } else {
        d->identity = CertificateMaker::make(QDateTime::currentDateTimeUtc());
    }
    if (!d->identity) {
        d->error = QStringLiteral("its TLS certificate could not be made");
        return false;
    }
    d->http = new SandboxHttpServer(
        [p = d.get()](const QHttpServerRequest &request, QTcpSocket *socket) { p->handle(request, socket); }, this);
    // Must come before listen(): afterwards the listener would stay plain HTTP.
    d->http->sslSetup(d->identity->certificate, d->identity->key, QSsl::TlsV1_2OrLater);
    const quint16 port = d->http->listen(QHostAddress::LocalHost, d->options.port);
    if (port == 0) {
        delete d->http;
        d->http = nullptr;
        // The listener does not hand its reason over; a plain one on the same address meets
        // the same refusal and names it.
        QTcpServer probe;
        const QString why = probe.listen(QHostAddress::LocalHost, d->options.port) ? QString() : probe.errorString();
        d->error = QStringLiteral("it could not listen on 127.0.0.1:%1").arg(d->options.port) +
                   (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
        return false;
    }
    d->store.setBaseUrl(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port)));
    d->port = port;
    return true;
}

QString SandboxServer::errorString() const
{
    return d->error;
}

quint16 SandboxServer::port() const
{
    return d->port;
}

QString SandboxServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(d->port.load());
}

QUrl SandboxServer::baseUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(d->port.load()));
}

QSslCertificate SandboxServer::certificate() const
{
    return d->port && d->identity ? d->identity->certificate : QSslCertificate();
}

QByteArray SandboxServer::certificatePem() const
{
    return d->port && d->identity ? d->identity->certificatePem : QByteArray();
}

void SandboxServer::scriptNext(const QString &path, ScriptedAnswer answer)
{
    QMutexLocker lock(&d->mutex);
    d->scripts[path].enqueue(std::move(answer));
}

void SandboxServer::clearScripts(const QString &path)
{
    QMutexLocker lock(&d->mutex);
    if (path.isEmpty())
        d->scripts.clear();
    else
        d->scripts.remove(path);
}

QList<ReceivedRequest> SandboxServer::receivedRequests() const
{
    QMutexLocker lock(&d->mutex);
    return d->received;
}

void SandboxServer::clearReceivedRequests()
{
    QMutexLocker lock(&d->mutex);
    d->received.clear();
}

bool SandboxServer::markPaid(qint64 paymentId)
{
    const SandboxStore::PayResult result = d->store.markPaid(paymentId);
    return result == SandboxStore::PayResult::Paid || result == SandboxStore::PayResult::AlreadyPaid;
}

QList<QPair<QString, QString>> SandboxServer::demoAccessCodes()
{
    return DemoData::accessCodes();
}

} // namespace sandbox
