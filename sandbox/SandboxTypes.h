#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include "sandbox/CertificateMaker.h"

#include <functional>
#include <optional>

namespace sandbox {

// Bounds of the HTTP layer. The sandbox runs inside the app's process, where any local program
// reaches it: nothing a client sends may make it hold memory or a connection without end.
inline constexpr qsizetype MaxHeadBytes = 16 * 1024; // request line and header lines, blank line included
inline constexpr int MaxHeaderFields = 100;
inline constexpr qint64 MaxBodyBytes = 1024 * 1024;
inline constexpr int HeaderTimeoutMs = 10'000; // from a request's first byte (or the connection) to its blank line
inline constexpr int IdleTimeoutMs = 30'000;   // a kept-alive connection between requests; also a body's arrival
inline constexpr int MaxConnections = 64;      // open at once; more are closed at once

// One scripted answer that replaces the next normal answer of an endpoint.
struct ScriptedAnswer {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8"; // empty = no Content-Type header
    QByteArray body;
    int delayMs = 0;             // answer after this delay (timer-based, never sleeps the server thread)
    bool dropConnection = false; // close the connection without any answer
    // How many requests in a row this answer serves; 0 or less: every request until
    // clearScripts(). QNetworkAccessManager silently resends a request (any method, two or three
    // times) when the connection closes before any answer, so a test that wants such a client
    // to see a dropped connection scripts the drop with times = 0 and clears it afterwards.
    int times = 1;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers, e.g. a Location
    bool cutShort = false;                        // announce the whole body, send only its first half, then close
};

// What the server received, as it arrived.
struct ReceivedRequest {
    QByteArray method;
    QString path;
    // Still percent-encoded, with "+", "%2B", "%26" and "%3D" as sent; the rest is normalised
    // as QUrl does (hex digits in upper case, %41 read as "A"), which makes no difference to a
    // client that encodes with QUrl.
    QByteArray rawQuery;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct SandboxOptions {
    quint16 port = 0;                       // 0 = ephemeral
    std::optional<int> autoPayAfterSeconds; // off unless set
    int generatedHistory = 0;               // >0: the first demo point of sale gets N generated charges
    std::function<QDateTime()> clock;       // injectable "now" (UTC); default current time
    // The TLS identity served; none: a fresh self-signed one for 127.0.0.1 and localhost.
    std::optional<CertificateMaker::Identity> identity;
    // A fixed TLS identity (PEM certificate and its private key) instead of one made at start,
    // for a client built to trust that certificate (a build pointed at a standalone sandbox).
    QByteArray certificatePem;
    QByteArray keyPem;
    // How many of the latest requests receivedRequests() keeps; 0: none (the app reads none).
    int maxRecordedRequests = 10'000;
    // Time-outs of the HTTP layer, shorter in tests.
    int headerTimeoutMs = HeaderTimeoutMs;
    int idleTimeoutMs = IdleTimeoutMs;
};

} // namespace sandbox
