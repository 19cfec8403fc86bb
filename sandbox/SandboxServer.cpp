#include "sandbox/SandboxServer.h"

#include "sandbox/CertificateMaker.h"
#include "sandbox/DemoData.h"
#include "sandbox/SandboxHttpServer.h"
#include "sandbox/SandboxRouter.h"
#include "sandbox/SandboxStore.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQueue>
#include <QTimer>

#include <atomic>

namespace sandbox {

// The order of the members matters: clock reads options, store reads options, and router holds a
// reference to store. They are built in this order and destroyed in reverse, so the router goes
// before the store it refers to.
class SandboxServerPrivate {
public:
    // The initializers read the member options, not the parameter opts, which has been moved from
    // by then.
    explicit SandboxServerPrivate(SandboxOptions opts)
        : options(std::move(opts))
        , clock(options.clock ? options.clock : [] { return QDateTime::currentDateTimeUtc(); })
        , store(options.autoPayAfterSeconds)
        , router(store, DemoData::staticFiles(), clock)
    {
        // The history's items (QR pictures included) are written once the links are known, on
        // other threads (start()): a large generated history would otherwise keep the server
        // from answering for seconds.
        DemoData::seed(store, clock(), options.generatedHistory);
    }

    void handle(const HttpRequest &request, HttpConnection *connection);

    SandboxOptions options;
    std::function<QDateTime()> clock;
    SandboxStore store;
    SandboxRouter router;
    std::optional<CertificateMaker::Identity> identity;
    // Owned by the SandboxServer as its QObject child, not by this pointer. Set means started; a
    // failed start() puts it back to null.
    SandboxHttpServer *http = nullptr;
    // Atomic because the accessors read it from other threads; 0 until start() succeeds.
    std::atomic<quint16> port{0};
    QString error; // written by start() only, before the host publishes its result

    mutable QMutex mutex; // guards scripts and received
    QHash<QString, QQueue<ScriptedAnswer>> scripts;
    QList<ReceivedRequest> received;
};

// The record and the choice of script happen under one lock, and the answer is made after it is
// released, so a slow router answer does not hold up other users of the mutex.
void SandboxServerPrivate::handle(const HttpRequest &request, HttpConnection *connection)
{
    ReceivedRequest record;
    record.method = request.method;
    record.path = request.path;
    record.rawQuery = request.rawQuery;
    record.headers = request.headers;
    record.body = request.body;

    std::optional<ScriptedAnswer> scripted;
    {
        QMutexLocker lock(&mutex);
        // Bounded: a long-running server does not grow with the requests it has served.
        if (options.maxRecordedRequests > 0) {
            // Appending first and trimming after keeps the newest requests: with a maximum of 3,
            // the fourth pushes out the first. A maximum of 0 or less records nothing.
            received.append(record);
            if (received.size() > options.maxRecordedRequests)
                received.removeFirst();
        }
        if (auto it = scripts.find(record.path); it != scripts.end() && !it->isEmpty()) {
            // Copied before the count goes down, because dequeue() removes the entry. With times =
            // 2 the first request leaves 1, and the second brings it to 0 and takes the script off
            // the queue.
            scripted = it->head();
            // times <= 0 stays until cleared; otherwise it counts down to its last use.
            if (it->head().times > 0 && --it->head().times == 0)
                it->dequeue();
        }
    }

    if (!scripted) {
        connection->respond(router.answer({record.method, record.path, record.rawQuery}));
        return;
    }
    SandboxAnswer answer;
    answer.status = scripted->status;
    answer.contentType = scripted->contentType;
    answer.body = scripted->body;
    answer.headers = scripted->headers;
    // The lambda holds copies of all it needs, as it may run after handle() has returned. Dropping
    // the connection wins over the answer and over cutShort.
    auto deliver = [connection = QPointer<HttpConnection>(connection), answer, drop = scripted->dropConnection,
                    cutShort = scripted->cutShort] {
        if (!connection)
            return;
        if (drop)
            connection->drop();
        else
            connection->respond(answer, cutShort);
    };
    if (scripted->delayMs <= 0)
        deliver();
    else
        QTimer::singleShot(scripted->delayMs, connection, deliver); // dies with the connection
}

SandboxServer::SandboxServer(SandboxOptions options, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<SandboxServerPrivate>(std::move(options)))
{
}

SandboxServer::~SandboxServer() = default;

// Calling it again on a running server changes nothing and returns true. After a failure it can be
// called again, since http is null once more.
bool SandboxServer::start()
{
    if (d->http)
        return d->port != 0;
    // The certificate's validity follows the real time: TLS peers check it against their own clock.
    d->error.clear();
    // Three sources in order: a ready identity, PEM texts, a newly made certificate. PEM texts
    // that cannot be read make start() fail; they do not fall back to a made certificate.
    if (d->options.identity) {
        d->identity = d->options.identity;
    } else if (!d->options.certificatePem.isEmpty()) {
        const QSslCertificate certificate(d->options.certificatePem, QSsl::Pem);
        // QSslKey must be told the algorithm, so the key is tried as EC and then as RSA.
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
    HttpConnection::Settings settings{d->options.headerTimeoutMs, d->options.idleTimeoutMs, d->clock};
    d->http = new SandboxHttpServer(
        *d->identity, settings,
        [p = d.get()](const HttpRequest &request, HttpConnection *connection) { p->handle(request, connection); },
        this);
    // The port is read back from the listener rather than taken from the options; 0 stands for
    // failure from here on.
    const quint16 port = d->http->listen(QHostAddress::LocalHost, d->options.port) ? d->http->serverPort() : 0;
    if (port == 0) {
        // Fetched before the delete, as the text comes from the object about to go.
        const QString why = d->http->errorString();
        delete d->http;
        d->http = nullptr;
        d->error = QStringLiteral("it could not listen on 127.0.0.1:%1").arg(d->options.port) +
                   (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
        return false;
    }
    // The links contain the port, so the base URL can be set only now. It must come before the
    // preparation, because a changed base URL clears the items already written.
    d->store.setBaseUrl(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port)));
    d->store.prepareItemsInBackground();
    // Set last: a thread that sees the port also finds the identity and the base URL in place.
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

// Before a successful start() the port in this text is 0, as it is in baseUrl().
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
    // The port is tested first, so the identity is not read while start() may still be writing it.
    return d->port && d->identity ? d->identity->certificate : QSslCertificate();
}

QByteArray SandboxServer::certificatePem() const
{
    return d->port && d->identity ? d->identity->certificatePem : QByteArray();
}

// The path must equal the request's path exactly, without the query. Scripts for the same path are
// used up in the order they were added.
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

// A copy taken under the lock, so later requests do not change what the caller holds.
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

// True also for a charge that was paid before; false for a canceled or unknown one.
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
