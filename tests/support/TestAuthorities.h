#pragma once

// Certificate authorities of a test's own, and server identities they issue (for tests that
// link the sandbox library).
#include "sandbox/CertificateMaker.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testauthorities {

using Identity = sandbox::CertificateMaker::Identity;

inline Identity authority(const QString &name)
{
    sandbox::CertificateMaker::Request request;
    request.notBefore = QDateTime::currentDateTimeUtc().addDays(-1);
    request.notAfter = QDateTime::currentDateTimeUtc().addDays(30);
    request.commonName = name;
    request.authority = true;
    return sandbox::CertificateMaker::issue(request).value();
}

inline Identity issuedBy(const Identity &issuer, const QString &alternativeNames, int expiresInDays = 30)
{
    sandbox::CertificateMaker::Request request;
    // Named like its first alternative name, as real certificates are (Qt also accepts a
    // matching common name).
    request.commonName = alternativeNames.section(QLatin1Char(','), 0, 0).section(QLatin1Char(':'), 1);
    request.notBefore = QDateTime::currentDateTimeUtc().addDays(-40);
    request.notAfter = QDateTime::currentDateTimeUtc().addDays(expiresInDays);
    request.alternativeNames = alternativeNames;
    request.issuer = issuer;
    return sandbox::CertificateMaker::issue(request).value();
}

// Makes `system` the whole system store of this process: a bundle in `folder` named by
// SSL_CERT_FILE (and no SSL_CERT_DIR). The store is read once per process, so this is done
// before anything asks for it.
inline bool useAsSystemStore(const Identity &system, const QTemporaryDir &folder)
{
    QFile bundle(folder.filePath(QStringLiteral("ca-certificates.crt")));
    if (!bundle.open(QIODevice::WriteOnly) || bundle.write(system.certificate.toPem()) <= 0)
        return false;
    bundle.close();
    qputenv("SSL_CERT_FILE", bundle.fileName().toLocal8Bit());
    qunsetenv("SSL_CERT_DIR");
    return true;
}

} // namespace testauthorities
