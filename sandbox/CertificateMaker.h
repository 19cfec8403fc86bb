#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSslCertificate>
#include <QSslKey>

#include <optional>

namespace sandbox {

// A fresh self-signed server identity for loopback: an EC P-256 key and a certificate for
// IP:127.0.0.1 and DNS:localhost. Made in memory at every start; nothing is written to disk.
class CertificateMaker {
public:
    struct Identity {
        QSslCertificate certificate;
        QSslKey key;
        QByteArray certificatePem;
    };

    // notBefore lies an hour before now (clock skew), notAfter validDays after it.
    static std::optional<Identity> make(const QDateTime &now, int validDays = 30);
};

} // namespace sandbox
