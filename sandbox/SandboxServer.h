#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace sandbox {

// One scripted answer that replaces the next normal answer of an endpoint.
struct ScriptedAnswer {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8"; // empty = no Content-Type header
    QByteArray body;
    int delayMs = 0;             // answer after this delay (timer-based, never sleeps the server thread)
    bool dropConnection = false; // close the connection without any answer
};

// What the server received, exactly as it arrived.
struct ReceivedRequest {
    QByteArray method;
    QString path;
    QByteArray rawQuery;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct SandboxOptions {
    quint16 port = 0;                       // 0 = ephemeral
    std::optional<int> autoPayAfterSeconds; // off unless set
    int generatedHistory = 0;               // >0: the first demo point of sale gets N generated charges
    std::function<QDateTime()> clock;       // injectable "now" (UTC); default current time
};

class SandboxServerPrivate;

// HTTPS payment server on 127.0.0.1 with seeded points of sale. Lives on the thread that
// created it; the public accessors are safe to call from any thread.
class SandboxServer : public QObject
{
    Q_OBJECT
public:
    explicit SandboxServer(SandboxOptions options = {}, QObject *parent = nullptr);
    ~SandboxServer() override;

    bool start(); // listen on 127.0.0.1 (HTTPS); false on failure
    quint16 port() const;
    QString address() const; // "127.0.0.1:<port>"
    QUrl baseUrl() const;    // https://127.0.0.1:<port>
    QSslCertificate certificate() const;
    QByteArray certificatePem() const;

    void scriptNext(const QString &path, ScriptedAnswer answer); // FIFO per path, e.g. "/api/pix-app"
    QList<ReceivedRequest> receivedRequests() const;
    void clearReceivedRequests();
    bool markPaid(qint64 paymentId); // same as the "Simular pagamento" button

    static QList<QPair<QString, QString>> demoAccessCodes(); // (code, description)

private:
    std::unique_ptr<SandboxServerPrivate> d;
};

class SandboxHostPrivate;

// Runs a SandboxServer on its own QThread; start() blocks until it listens. All accessors are
// thread-safe. This is what the app embeds and what tests can use.
class SandboxHost
{
public:
    explicit SandboxHost(SandboxOptions options = {});
    ~SandboxHost();
    SandboxHost(const SandboxHost &) = delete;
    SandboxHost &operator=(const SandboxHost &) = delete;

    bool start();
    quint16 port() const;
    QString address() const;
    QUrl baseUrl() const;
    QSslCertificate certificate() const;
    QByteArray certificatePem() const;

    void scriptNext(const QString &path, ScriptedAnswer answer);
    QList<ReceivedRequest> receivedRequests() const;
    void clearReceivedRequests();
    bool markPaid(qint64 paymentId);

private:
    std::unique_ptr<SandboxHostPrivate> d;
};

} // namespace sandbox
