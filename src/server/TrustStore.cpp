#include "server/TrustStore.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <future>

#ifdef Q_OS_LINUX
#include <dirent.h>

#include <string_view>
#endif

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

#ifdef Q_OS_LINUX
namespace {
// Whether `path` holds a certificate named by its subject hash ("<8 hex digits>.0"). Read with
// readdir and stopping at the first one: each charge asks, and a name filter compiled a
// pattern and listed the whole folder (about 2 ms) every time.
bool holdsHashedCertificate(const QByteArray &path)
{
    DIR *folder = opendir(path.constData());
    if (!folder)
        return false;
    bool found = false;
    while (const dirent *entry = readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name.size() > 2 && name.substr(name.size() - 2) == ".0") {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

// The answer for each folder asked about, kept for the run.
bool isHashedFolder(const QByteArray &path)
{
    static QMutex mutex;
    static QHash<QByteArray, bool> known;
    const QMutexLocker lock(&mutex);
    const auto it = known.constFind(path);
    if (it != known.cend())
        return *it;
    return *known.insert(path, holdsHashedCertificate(path));
}
} // namespace
#endif

QByteArray TrustStore::hashedSystemFolder()
{
#ifdef Q_OS_LINUX
    // The folder OpenSSL itself is told to use, as OpenSSL reads it.
    if (const QByteArray chosen = qgetenv("SSL_CERT_DIR"); !chosen.isEmpty())
        return isHashedFolder(chosen) ? chosen : QByteArray();
    // A bundle named instead is the whole store: it is given in full.
    if (qEnvironmentVariableIsSet("SSL_CERT_FILE"))
        return {};
    for (const QByteArray candidate : {"/etc/ssl/certs", "/etc/pki/ca-trust/extracted/pem/directory-hash"})
        if (isHashedFolder(candidate))
            return candidate;
    return {};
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
