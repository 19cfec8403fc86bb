#include "ui/components/NetworkImageCache.h"

#include "server/ServerSettings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

#include <cstdio>

namespace {
void printConsoleLine(const QString &line)
{
    // Written as it stands: the message handler would add its own prefixes.
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fputs(bytes.constData(), stderr);
    std::fflush(stderr);
}
} // namespace

NetworkImageCache &NetworkImageCache::instance()
{
    static NetworkImageCache *cache = [] {
        auto *c = new NetworkImageCache;
        // Lives as long as the application object.
        c->setParent(QCoreApplication::instance());
        return c;
    }();
    return *cache;
}

NetworkImageCache::NetworkImageCache()
    : m_images(64 * 1024) // in KiB
{
}

bool NetworkImageCache::contains(const QString &url) const
{
    return m_images.contains(url);
}

QImage NetworkImageCache::image(const QString &url) const
{
    const QImage *img = m_images.object(url);
    return img ? *img : QImage();
}

void NetworkImageCache::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCa = certificates;
}

void NetworkImageCache::clear()
{
    m_images.clear();
}

NetworkImageFetch *NetworkImageCache::fetch(const QString &url)
{
    if (NetworkImageFetch *pending = m_pending.value(url))
        return pending;
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);

    QNetworkRequest request{QUrl(url)};
    // Pictures often come from the payment server itself (the sandbox serves its logos), so
    // its extra authorities are trusted too, on top of the system's; nothing is ever ignored.
    const QList<QSslCertificate> extra = m_extraCa + ServerSettings::current().extraCaCertificates;
    if (!extra.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
        request.setSslConfiguration(tls);
    }
    auto *fetch = new NetworkImageFetch(this);
    m_pending.insert(url, fetch);
    ++m_requests;
    QNetworkReply *reply = m_manager->get(request);
    // Progress is told from the data as it arrives: the reply's own progress signal is
    // held back during its first tenth of a second, which is all a small picture takes.
    connect(reply, &QNetworkReply::readyRead, fetch, [reply, fetch] {
        QByteArray &received = fetch->received;
        received += reply->readAll();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        Q_EMIT fetch->progress(received.size(), length.isValid() ? length.toLongLong() : -1);
    });
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { finish(url, reply); });
    return fetch;
}

void NetworkImageCache::finish(const QString &url, QNetworkReply *reply)
{
    reply->deleteLater();
    NetworkImageFetch *fetch = m_pending.take(url);
    QString error;
    QImage image;
    if (reply->error() != QNetworkReply::NoError) {
        error = reply->errorString();
    } else {
        QByteArray data = fetch ? fetch->received : QByteArray();
        data += reply->readAll();
        image = QImage::fromData(data);
        if (image.isNull())
            error = QStringLiteral("Invalid image data");
    }
    if (!error.isEmpty()) {
        printConsoleLine(QStringLiteral("#### ") + error);
        if (fetch)
            Q_EMIT fetch->failed(error);
    } else {
        const qsizetype kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
        m_images.insert(url, new QImage(image), kib);
        if (fetch)
            Q_EMIT fetch->loaded(image);
    }
    if (fetch)
        fetch->deleteLater();
}
