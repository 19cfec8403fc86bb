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
    bool cutShort = false; // announce the whole body, send only its first half, then close
};

// What the server received, as it arrived.
struct ReceivedRequest {
    QByteArray method;
    QString path;
    // Still percent-encoded, with "+", "%2B", "%26" and "%3D" as sent; the HTTP layer does
    // normalise the rest (hex digits in upper case, %41 read as "A"), which makes no
    // difference to a client that encodes with QUrl.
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
};

} // namespace sandbox
