#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSslCertificate>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// One picture being fetched; every view waiting for the same address shares it.
class NetworkImageFetch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QByteArray received;
    bool tooLarge = false;
    // The authorities trusted on top of the system's, and whether the system's are trusted
    // on this attempt (a first one trusts the extra ones alone).
    QList<QSslCertificate> extraCa;
    bool systemTrusted = true;

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void loaded(const QImage &image);
    void failed(const QString &error);
};

// The cache of network pictures of the application context: each address is fetched once and then
// served from memory. Fetches verify TLS against the system's certificate authorities,
// the ones set here, and the server settings' extra ones for the payment server's own
// host. A picture larger than the limit fails like any other. A failed fetch writes one console line,
// "#### " and the error, and is not cached (the next view asks again).
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    // The cache of the application context in force.
    static NetworkImageCache &instance();
    // What a new context keeps: the trust and the size limit, not the pictures.
    static std::shared_ptr<NetworkImageCache> carriedFrom(const NetworkImageCache &cache);
    NetworkImageCache();

    [[nodiscard]] bool contains(const QString &url) const;
    [[nodiscard]] QImage image(const QString &url) const;
    // The fetch under way for `url`, started now if there is none.
    NetworkImageFetch *fetch(const QString &url);

    void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
    // Bytes a picture may have (8 MiB unless set).
    void setMaxImageBytes(qint64 bytes);
    [[nodiscard]] qint64 maxImageBytes() const { return m_maxBytes; }
    [[nodiscard]] QList<QSslCertificate> extraCaCertificates() const { return m_extraCa; }

    // Requests sent since start (tests check that nothing was fetched).
    [[nodiscard]] int requestCount() const { return m_requests; }
    void clear();

Q_SIGNALS:
    // A picture arrived and is now in the cache.
    void imageReady(const QString &url);

private:
    void send(const QString &url, NetworkImageFetch *fetch);
    void finish(const QString &url, QNetworkReply *reply);

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkAccessManager *m_retryManager = nullptr; // for attempts trusting the system's authorities too
    QCache<QString, QImage> m_images;
    QHash<QString, NetworkImageFetch *> m_pending;
    QList<QSslCertificate> m_extraCa;
    int m_requests = 0;
    qint64 m_maxBytes = 8LL * 1024 * 1024;
};
