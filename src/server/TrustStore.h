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
    // The system store: the bundle SSL_CERT_FILE names when it is set, as for OpenSSL.
    static const QList<QSslCertificate> &systemCertificates();
    // Qt's default TLS configuration trusting the system store and `extra`.
    static QSslConfiguration configurationWith(const QList<QSslCertificate> &extra);
    // The same trusting `extra` alone (a first attempt at a server with authorities of its
    // own, which needs the system store neither read nor handed to the connection), or, when
    // `withSystem`, configurationWith(extra).
    static QSslConfiguration configurationFor(const QList<QSslCertificate> &extra, bool withSystem);
    // The system store and `extra` as one PEM text (for libcurl). The last one made is kept.
    static QByteArray pemBundleWith(const QList<QSslCertificate> &extra);
    // The system store as a folder of certificates named by their subject hash, where the
    // system has one (Linux): TLS libraries look an authority up there only when a chain
    // needs it instead of parsing the whole store for every connection. SSL_CERT_DIR, when
    // set, names it, as it does for OpenSSL. Empty elsewhere, when the folder has none, or
    // when SSL_CERT_FILE alone names the store.
    static QByteArray hashedSystemFolder();
    // True when `url` is an https address on the payment server's host and port
    // (`serverAddress` is "host[:port]", the port 443 when absent): only there are the
    // server's extra authorities trusted.
    static bool isServerUrl(const QUrl &url, const QString &serverAddress);
};
