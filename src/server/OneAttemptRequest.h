#pragma once

#include "server/RawReply.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <QCoroTask>

// Sends one HTTPS request exactly once, with libcurl, on a worker thread. Used for the
// requests that must never reach the server twice (a charge): Qt's HTTP layer silently
// sends a request again, POST included, when the connection closes before the answer
// starts. Here every request gets a fresh connection that is never reused, so nothing is
// ever resent; a connection lost after sending ends without an answer.
//
// The peer is always verified (certificate chain, validity, host name) against the system
// store plus `extraCaCertificates`. Proxies from the environment are not used.
class OneAttemptRequest {
public:
    struct Options {
        QUrl url;
        QByteArray method = "POST";
        QList<QSslCertificate> extraCaCertificates;
        int deadlineMs = 30000;
        qint64 maxAnswerBytes = 0; // the body may be at most this long; 0 = no limit
    };

    static QCoro::Task<RawReply> send(Options options);

    // Loads libcurl and builds the authority list on a worker thread, once for each
    // application context, so the first request does not wait for them.
    static void preload(const QList<QSslCertificate> &extraCaCertificates);

    // Makes every request of the application context in force end at once, those still
    // running and those to come (the application is quitting). A new context starts afresh.
    static void abortAll();
};
