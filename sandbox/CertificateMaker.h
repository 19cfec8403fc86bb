#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSslCertificate>
#include <QSslKey>

#include <QString>

#include <optional>

namespace sandbox {

// Server identities for loopback, made in memory (nothing is written to disk): an EC P-256
// key and its certificate, self-signed or issued by a certificate authority made here too.
class CertificateMaker {
public:
    struct Identity {
        QSslCertificate certificate;
        QSslKey key;
        QByteArray certificatePem;
        QByteArray keyPem;
    };

    struct Request {
        QDateTime notBefore;
        QDateTime notAfter;
        QString commonName = QStringLiteral("127.0.0.1");
        // subjectAltName in OpenSSL's notation; ignored for an authority.
        QString alternativeNames = QStringLiteral("IP:127.0.0.1,DNS:localhost");
        bool authority = false;         // a CA certificate that can sign others
        std::optional<Identity> issuer; // self-signed when none
    };

    // The sandbox's own identity: self-signed for IP:127.0.0.1 and DNS:localhost, valid from
    // an hour before now (clock skew) to validDays after it.
    static std::optional<Identity> make(const QDateTime &now, int validDays = 30);
    static std::optional<Identity> issue(const Request &request);
};

} // namespace sandbox
