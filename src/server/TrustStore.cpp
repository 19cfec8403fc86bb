#include "server/TrustStore.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <future>

namespace {
QList<QSslCertificate> readSystemCertificates()
{
    // The bundle OpenSSL itself is told to use, as OpenSSL reads it.
    if (const QByteArray chosen = qgetenv("SSL_CERT_FILE"); !chosen.isEmpty())
        return QSslCertificate::fromPath(QString::fromLocal8Bit(chosen), QSsl::Pem,
                                         QSslCertificate::PatternSyntax::FixedString);
#ifdef Q_OS_LINUX
    // Qt reads every file of the system's certificate folders, and on Debian-like systems
    // that is every authority twice: in the bundle and in a file of its own. Where a bundle
    // exists it holds them all, so it alone is read.
    for (const char *bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
        QList<QSslCertificate> certificates = QSslCertificate::fromPath(QString::fromLatin1(bundle), QSsl::Pem,
                                                                        QSslCertificate::PatternSyntax::FixedString);
        if (!certificates.isEmpty())
            return certificates;
    }
#endif
    return QSslConfiguration::systemCaCertificates();
}

// Parsing the system store takes a good fraction of a second on a slow machine: it is read
// once, on a thread of its own from the moment it is first asked for.
std::shared_future<QList<QSslCertificate>> &systemLoad()
{
    static std::shared_future<QList<QSslCertificate>> load =
        std::async(std::launch::async, readSystemCertificates).share();
    return load;
}
} // namespace

const QList<QSslCertificate> &TrustStore::systemCertificates()
{
    return systemLoad().get();
}

QSslConfiguration TrustStore::configurationWith(const QList<QSslCertificate> &extra)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Setting the list replaces the system store, so it is put back in explicitly.
    if (!extra.isEmpty())
        tls.setCaCertificates(systemCertificates() + extra);
    return tls;
}

QSslConfiguration TrustStore::configurationFor(const QList<QSslCertificate> &extra, bool withSystem)
{
    if (withSystem)
        return configurationWith(extra);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(extra);
    return tls;
}

QByteArray TrustStore::pemBundleWith(const QList<QSslCertificate> &extra)
{
    static QMutex mutex;
    static QList<QSslCertificate> lastExtra;
    static QByteArray lastBundle;
    QMutexLocker lock(&mutex);
    if (lastBundle.isEmpty() || lastExtra != extra) {
        QByteArray bundle;
        for (const QSslCertificate &certificate : systemCertificates() + extra)
            bundle += certificate.toPem();
        lastExtra = extra;
        lastBundle = bundle;
    }
    return lastBundle;
}

QByteArray TrustStore::hashedSystemFolder()
{
#ifdef Q_OS_LINUX
    const auto hashed = [](const QByteArray &path) {
        return !QDir(QString::fromLocal8Bit(path)).entryList({QStringLiteral("*.0")}, QDir::Files).isEmpty();
    };
    // The folder OpenSSL itself is told to use, as OpenSSL reads it.
    if (const QByteArray chosen = qgetenv("SSL_CERT_DIR"); !chosen.isEmpty())
        return hashed(chosen) ? chosen : QByteArray();
    // A bundle named instead is the whole store: it is given in full.
    if (qEnvironmentVariableIsSet("SSL_CERT_FILE"))
        return {};
    static const QByteArray folder = [&hashed] {
        for (const QByteArray candidate : {"/etc/ssl/certs", "/etc/pki/ca-trust/extracted/pem/directory-hash"})
            if (hashed(candidate))
                return candidate;
        return QByteArray();
    }();
    return folder;
#else
    return {};
#endif
}

bool TrustStore::isServerUrl(const QUrl &url, const QString &serverAddress)
{
    if (serverAddress.isEmpty() || url.scheme() != QLatin1String("https"))
        return false;
    const QUrl server(QStringLiteral("https://") + serverAddress);
    return server.isValid() && !server.host().isEmpty() &&
           url.host().compare(server.host(), Qt::CaseInsensitive) == 0 && url.port(443) == server.port(443);
}
