#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

// The certificate authorities TLS connections are verified against: the system store,
// read once per process, plus the payment server's extra authorities where they apply.
class TrustStore {
public:
    static const QList<QSslCertificate> &systemCertificates();
    // Starts reading the system store on a thread of its own, if it has not been read yet.
    static void preload();
    // Qt's default TLS configuration trusting the system store and `extra`.
    static QSslConfiguration configurationWith(const QList<QSslCertificate> &extra);
    // The system store and `extra` as one PEM text (for libcurl). The last one made is kept.
    static QByteArray pemBundleWith(const QList<QSslCertificate> &extra);
    // True when `url` is an https address on the payment server's host and port
    // (`serverAddress` is "host[:port]", the port 443 when absent): only there are the
    // server's extra authorities trusted.
    static bool isServerUrl(const QUrl &url, const QString &serverAddress);
};
