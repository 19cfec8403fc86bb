#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSslCertificate>

class QNetworkAccessManager;
class QNetworkReply;

// One picture being fetched; every view waiting for the same address shares it.
class NetworkImageFetch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QByteArray received;

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void loaded(const QImage &image);
    void failed(const QString &error);
};

// The process-wide cache of network pictures: each address is fetched once and then
// served from memory. Fetches verify TLS against the system's certificate authorities
// plus the extra ones of the server settings. A failed fetch writes one console line,
// "#### " and the error, and is not cached (the next view asks again).
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache &instance();

    [[nodiscard]] bool contains(const QString &url) const;
    [[nodiscard]] QImage image(const QString &url) const;
    // The fetch under way for `url`, started now if there is none.
    NetworkImageFetch *fetch(const QString &url);

    void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
    [[nodiscard]] QList<QSslCertificate> extraCaCertificates() const { return m_extraCa; }

    // Requests sent since start (tests check that nothing was fetched).
    [[nodiscard]] int requestCount() const { return m_requests; }
    void clear();

private:
    NetworkImageCache();
    void finish(const QString &url, QNetworkReply *reply);

    QNetworkAccessManager *m_manager = nullptr;
    QCache<QString, QImage> m_images;
    QHash<QString, NetworkImageFetch *> m_pending;
    QList<QSslCertificate> m_extraCa;
    int m_requests = 0;
};
