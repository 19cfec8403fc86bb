#pragma once

#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include <memory>

#include "sandbox/SandboxTypes.h"

namespace sandbox {

class SandboxServerPrivate;

// HTTPS payment server on 127.0.0.1 with seeded points of sale. Lives on the thread that
// created it; the public accessors are safe to call from any thread.
class SandboxServer : public QObject {
    Q_OBJECT
public:
    explicit SandboxServer(SandboxOptions options = {}, QObject *parent = nullptr);
    ~SandboxServer() override;

    bool start();                // listen on 127.0.0.1 (HTTPS); false on failure
    QString errorString() const; // why start() failed; empty otherwise
    quint16 port() const;
    QString address() const; // "127.0.0.1:<port>"
    QUrl baseUrl() const;    // https://127.0.0.1:<port>
    QSslCertificate certificate() const;
    QByteArray certificatePem() const;

    void scriptNext(const QString &path, ScriptedAnswer answer); // FIFO per path, e.g. "/api/pix-app"
    void clearScripts(const QString &path = {});                 // one path's queue; empty = all
    QList<ReceivedRequest> receivedRequests() const;
    void clearReceivedRequests();
    bool markPaid(qint64 paymentId); // same as the "Simular pagamento" button

    static QList<QPair<QString, QString>> demoAccessCodes(); // (code, description)

private:
    std::unique_ptr<SandboxServerPrivate> d;
};

} // namespace sandbox

// The host that runs a server on a thread of its own is declared with it.
#include "sandbox/SandboxHost.h"
