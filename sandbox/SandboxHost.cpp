/*
 * Runs a server object on a thread of its own for callers on other threads. start() creates the
 * server, starts it on that thread, waits for the outcome and then copies port, URL and
 * certificate into the private state, which the getters read. The scripting and recording calls go
 * straight to the server; before start() they do nothing or return an empty result. Destruction
 * stops the thread, which deletes the server.
 */
#include "sandbox/SandboxHost.h"

#include "sandbox/SandboxServer.h"

#include <QMetaObject>
#include <QThread>

namespace sandbox {

class SandboxHostPrivate {
public:
    SandboxOptions options;
    QThread thread;
    SandboxServer *server = nullptr; // lives on thread, deleted there when it finishes
    bool started = false;
    QString error;
    quint16 port = 0;
    QUrl baseUrl;
    QSslCertificate certificate;
    QByteArray certificatePem;
};

SandboxHost::SandboxHost(SandboxOptions options)
    : d(std::make_unique<SandboxHostPrivate>())
{
    d->options = std::move(options);
    d->thread.setObjectName(QStringLiteral("tarvo-sandbox"));
}

SandboxHost::~SandboxHost()
{
    // quit() ends the event loop, finished then triggers the server's deletion, and wait() keeps
    // the members alive until that is over; destroying a running QThread aborts the program.
    if (d->thread.isRunning()) {
        d->thread.quit();
        d->thread.wait();
    }
}

bool SandboxHost::start()
{
    // A second call returns the first outcome; after a failure the server stays set, so nothing is
    // retried.
    if (d->server)
        return d->started;
    d->server = new SandboxServer(d->options);
    d->server->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->server, &QObject::deleteLater);
    d->thread.start();
    bool ok = false;
    SandboxServer *server = d->server;
    QString error;
    // Blocking keeps the captured locals alive until the lambda has run. It needs the thread
    // already started and a caller on another thread, or it would deadlock.
    QMetaObject::invokeMethod(
        server,
        [server, &ok, &error] {
            ok = server->start();
            error = server->errorString();
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        d->error = error;
        return false;
    }
    // Fixed from here on, so reading them needs no locking.
    d->started = true;
    d->port = server->port();
    d->baseUrl = server->baseUrl();
    d->certificate = server->certificate();
    d->certificatePem = server->certificatePem();
    return true;
}

QString SandboxHost::errorString() const
{
    return d->error;
}

quint16 SandboxHost::port() const
{
    return d->port;
}

QString SandboxHost::address() const
{
    return d->started ? QStringLiteral("127.0.0.1:%1").arg(d->port) : QString();
}

QUrl SandboxHost::baseUrl() const
{
    return d->baseUrl;
}

QSslCertificate SandboxHost::certificate() const
{
    return d->certificate;
}

QByteArray SandboxHost::certificatePem() const
{
    return d->certificatePem;
}

// The server's own scripting, recording and paying members lock for themselves, so they are
// called directly from whichever thread asks.
void SandboxHost::scriptNext(const QString &path, ScriptedAnswer answer)
{
    if (d->server)
        d->server->scriptNext(path, std::move(answer));
}

void SandboxHost::clearScripts(const QString &path)
{
    if (d->server)
        d->server->clearScripts(path);
}

QList<ReceivedRequest> SandboxHost::receivedRequests() const
{
    return d->server ? d->server->receivedRequests() : QList<ReceivedRequest>();
}

void SandboxHost::clearReceivedRequests()
{
    if (d->server)
        d->server->clearReceivedRequests();
}

bool SandboxHost::markPaid(qint64 paymentId)
{
    return d->server && d->server->markPaid(paymentId);
}

} // namespace sandbox
