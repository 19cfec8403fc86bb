#include "server/TrustStore.h"

#include <QMutex>
#include <QMutexLocker>

const QList<QSslCertificate> &TrustStore::systemCertificates()
{
    // Parsing the whole system store for every request would be wasted work.
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

QSslConfiguration TrustStore::configurationWith(const QList<QSslCertificate> &extra)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Setting the list replaces the system store, so it is put back in explicitly.
    if (!extra.isEmpty())
        tls.setCaCertificates(systemCertificates() + extra);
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

bool TrustStore::isServerUrl(const QUrl &url, const QString &serverAddress)
{
    if (serverAddress.isEmpty() || url.scheme() != QLatin1String("https"))
        return false;
    const QUrl server(QStringLiteral("https://") + serverAddress);
    return server.isValid() && !server.host().isEmpty() &&
           url.host().compare(server.host(), Qt::CaseInsensitive) == 0 && url.port(443) == server.port(443);
}
