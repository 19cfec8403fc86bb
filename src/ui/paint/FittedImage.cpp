#include "ui/paint/FittedImage.h"

#include "ui/paint/BundledImage.h"

#include <QPainter>
#include <QPixmapCache>

FittedImage::FittedImage(const QString &resource, QWidget *parent)
    : QWidget(parent)
{
    // Pages made again (the login screen after signing out) reuse the decoded picture.
    const QString key = QStringLiteral("bundled:") + resource;
    if (!QPixmapCache::find(key, &m_pixmap)) {
        m_pixmap = bundledPixmap(resource);
        QPixmapCache::insert(key, m_pixmap);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FittedImage::setMaximumImageHeight(int px)
{
    m_maxHeight = px;
    update();
}

QRect FittedImage::imageRect() const
{
    if (m_pixmap.isNull() || width() <= 0 || height() <= 0)
        return {};
    QSize box = size();
    if (m_maxHeight >= 0)
        box.setHeight(std::min(box.height(), m_maxHeight));
    const QSize drawn = m_pixmap.size().scaled(box, Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), drawn);
    r.moveCenter(rect().center());
    return r;
}

void FittedImage::paintEvent(QPaintEvent *)
{
    const QRect r = imageRect();
    if (r.isEmpty())
        return;
    // Scaled once per size and screen scale, with an averaging filter, to exactly the
    // device pixels it covers: sharp at any scale factor, and no costly scaling per paint.
    const qreal dpr = devicePixelRatioF();
    const QSize device = (QSizeF(r.size()) * dpr).toSize();
    if (m_scaled.isNull() || m_scaledFor != device || !qFuzzyCompare(m_scaled.devicePixelRatio(), dpr)) {
        m_scaled = m_pixmap.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(dpr);
        m_scaledFor = device;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(r), m_scaled, QRectF(m_scaled.rect()));
}
