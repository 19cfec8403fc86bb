#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Where the payment server is and which extra certificate authorities it may be signed
// by. The build decides the default; the embedded sandbox (whose port and certificate are
// only known at run time) and the tests replace it before any call is made.
struct ServerSettings {
    QString address;                            // host[:port], no scheme
    QList<QSslCertificate> extraCaCertificates; // trusted on top of the system store
    // A request that has not completed after this many milliseconds ends as unanswered.
    int requestDeadlineMs = defaultRequestDeadlineMs();
    // An answer longer than this many bytes counts as no answer: the charge's and the
    // payment check's. Each is a few hundred bytes.
    qint64 maxAnswerBytes = 1024LL * 1024;
    // The same for the point of sale's answer, which brings the whole history: about 1.35 KB
    // a charge, 135 MB for 100,000.
    qint64 maxHistoryAnswerBytes = 1024LL * 1024 * 1024;

    static int defaultRequestDeadlineMs();

    // The settings every new AppConfig reads. Safe to call from any thread.
    static ServerSettings current();
    static void setCurrent(ServerSettings settings);
    // What current() would say of the address, without reading the build's authorities
    // when nothing has been set yet: parsing them starts the TLS library, which the first
    // screen does without.
    static QString currentAddress();
    // BuildSettings::serverAddress and the certificates of BuildSettings::serverCaPem.
    static ServerSettings fromBuild();
};
