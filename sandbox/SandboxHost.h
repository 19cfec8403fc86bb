#pragma once

#include <QSslCertificate>
#include <QUrl>

#include <memory>

#include "sandbox/SandboxTypes.h"

namespace sandbox {

class SandboxHostPrivate;

// Runs a SandboxServer on its own QThread; start() blocks until it listens. All accessors are
// thread-safe. This is what the app embeds and what tests can use.
class SandboxHost {
public:
    explicit SandboxHost(SandboxOptions options = {});
    ~SandboxHost();
    SandboxHost(const SandboxHost &) = delete;
    SandboxHost &operator=(const SandboxHost &) = delete;

    bool start();
    QString errorString() const; // why start() failed; empty otherwise
    quint16 port() const;
    QString address() const;
    QUrl baseUrl() const;
    QSslCertificate certificate() const;
    QByteArray certificatePem() const;

    void scriptNext(const QString &path, ScriptedAnswer answer);
    void clearScripts(const QString &path = {});
    QList<ReceivedRequest> receivedRequests() const;
    void clearReceivedRequests();
    bool markPaid(qint64 paymentId);

private:
    std::unique_ptr<SandboxHostPrivate> d;
};

} // namespace sandbox
