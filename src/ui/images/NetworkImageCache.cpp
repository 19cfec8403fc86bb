#include "ui/images/NetworkImageCache.h"

#include "base/AppContext.h"
#include "server/ServerSettings.h"
#include "server/TrustStore.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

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
    // The context goes while the application object still stands: a network manager
    // destroyed after it can still get events from its own thread, with no application left
    // to deliver them.
    return AppContext::current().part<NetworkImageCache>();
}

std::shared_ptr<NetworkImageCache> NetworkImageCache::carriedFrom(const NetworkImageCache &cache)
{
    auto carried = std::make_shared<NetworkImageCache>();
    carried->m_extraCa = cache.m_extraCa;
    carried->m_maxBytes = cache.m_maxBytes;
    return carried;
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

void NetworkImageCache::setMaxImageBytes(qint64 bytes)
{
    m_maxBytes = bytes;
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

    auto *fetch = new NetworkImageFetch(this);
    // Pictures often come from the payment server itself (the sandbox serves its logos), so
    // its extra authorities are trusted for its own host and port, and only there, on top of
    // the system's; nothing is ever ignored. With extra authorities, the first attempt trusts
    // those alone (the system's list is neither read nor handed to the connection); a
    // certificate they do not vouch for is tried again with the system's.
    const ServerSettings server = ServerSettings::current();
    fetch->extraCa = m_extraCa;
    if (TrustStore::isServerUrl(QUrl(url), server.address))
        fetch->extraCa += server.extraCaCertificates;
    fetch->systemTrusted = fetch->extraCa.isEmpty();
    m_pending.insert(url, fetch);
    ++m_requests;
    send(url, fetch);
    return fetch;
}

void NetworkImageCache::send(const QString &url, NetworkImageFetch *fetch)
{
    QNetworkRequest request{QUrl(url)};
    // A picture may move within its own server, never to another one: the authorities
    // trusted for the payment server's pictures must not vouch for a host it names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (!fetch->extraCa.isEmpty())
        request.setSslConfiguration(TrustStore::configurationFor(fetch->extraCa, fetch->systemTrusted));
    // A manager keeps its connections by host and port, with the TLS settings they were
    // opened with: a second attempt with other authorities goes through a manager of its own.
    QNetworkAccessManager *manager = m_manager;
    if (fetch->systemTrusted && !fetch->extraCa.isEmpty()) {
        if (!m_retryManager)
            m_retryManager = new QNetworkAccessManager(this);
        manager = m_retryManager;
    }
    QNetworkReply *reply = manager->get(request);
    // Progress is told from the data as it arrives: the reply's own progress signal is
    // held back during its first tenth of a second, which is all a small picture takes.
    // A picture larger than allowed is not kept: the fetch fails.
    const qint64 limit = m_maxBytes;
    connect(reply, &QNetworkReply::readyRead, fetch, [reply, fetch, limit] {
        QByteArray &received = fetch->received;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (received.size() + reply->bytesAvailable() > limit || (length.isValid() && length.toLongLong() > limit)) {
            fetch->tooLarge = true;
            reply->abort();
            return;
        }
        received += reply->readAll();
        Q_EMIT fetch->progress(received.size(), length.isValid() ? length.toLongLong() : -1);
    });
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { finish(url, reply); });
}

void NetworkImageCache::finish(const QString &url, QNetworkReply *reply)
{
    reply->deleteLater();
    if (NetworkImageFetch *pending = m_pending.value(url);
        pending && !pending->systemTrusted && reply->error() == QNetworkReply::SslHandshakeFailedError) {
        // Refused before anything was asked: once more, trusting the system's authorities too.
        pending->systemTrusted = true;
        pending->received.clear();
        send(url, pending);
        return;
    }
    NetworkImageFetch *fetch = m_pending.take(url);
    QString error;
    QImage image;
    if (fetch && fetch->tooLarge) {
        error = QStringLiteral("Image larger than %1 bytes").arg(m_maxBytes);
    } else if (reply->error() != QNetworkReply::NoError) {
        error = reply->errorString();
    } else {
        QByteArray data = fetch ? fetch->received : QByteArray();
        data += reply->readAll();
        if (data.size() > m_maxBytes)
            data.clear();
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
        Q_EMIT imageReady(url);
    }
    if (fetch)
        fetch->deleteLater();
}
