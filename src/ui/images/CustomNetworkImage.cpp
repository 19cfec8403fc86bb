/*
 * Shows a remote picture in a box, with a ring while it loads and an icon when there is no
 * picture. The constructor settles the first state: fallback for an unusable address, loaded at
 * once from the cache, or loading with a fetch whose signals drive the later changes. setState()
 * is the common path for those changes: it drops the scaled copy, reconsiders the spinner and asks
 * for a repaint. An empty m_progress while loading means the ring spins, a rule updateSpinner()
 * and paintEvent() share.
 */
#include "ui/images/CustomNetworkImage.h"

#include "ui/images/NetworkImageCache.h"
#include "ui/paint/BorderRadius.h"
#include "ui/theme/AppFonts.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

CustomNetworkImage::CustomNetworkImage(Params params, QWidget *parent)
    : QWidget(parent)
    , m_params(std::move(params))
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("networkImage"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A finite width is rounded and fixed, so 99.6 becomes 100; an infinite one leaves the widget
    // free to expand. The height follows the same rule.
    if (std::isfinite(m_params.width)) {
        setFixedWidth(int(std::lround(m_params.width)));
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
    }
    if (std::isfinite(m_params.height)) {
        setFixedHeight(int(std::lround(m_params.height)));
        policy.setVerticalPolicy(QSizePolicy::Fixed);
    }
    setSizePolicy(policy);

    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1400);
    // A loop count of -1 repeats until stop() is called.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });

    const QString &url = m_params.imageUrl;
    if (url.isEmpty() || !url.contains(QStringLiteral("http")))
        return; // the fallback, and nothing is fetched

    NetworkImageCache &cache = NetworkImageCache::instance();
    // A cached picture skips the loading state, so no ring appears before it.
    if (cache.contains(url)) {
        m_image = cache.image(url);
        setState(State::Loaded);
        return;
    }
    NetworkImageFetch *fetch = cache.fetch(url);
    // With this widget as the connection's context, signals that come after its destruction reach
    // nothing.
    connect(fetch, &NetworkImageFetch::progress, this, [this](qint64 received, qint64 total) {
        // 300 of 1200 bytes gives 0.25; an unknown total, or 1300 of 1200, empties the fraction
        // and the ring spins again.
        if (total > 0 && received <= total)
            m_progress = double(received) / double(total);
        else
            m_progress.reset();
        // Gaining or losing the fraction decides whether the animation runs, so it is checked at
        // each report.
        updateSpinner();
        update();
    });
    connect(fetch, &NetworkImageFetch::loaded, this, [this](const QImage &image) {
        m_image = image;
        setState(State::Loaded);
    });
    connect(fetch, &NetworkImageFetch::failed, this, [this] { setState(State::Fallback); });
    setState(State::Loading);
}

void CustomNetworkImage::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    NetworkImageCache::instance().setExtraCaCertificates(certificates);
}

QSize CustomNetworkImage::sizeHint() const
{
    return {std::isfinite(m_params.width) ? int(std::lround(m_params.width)) : 100,
            std::isfinite(m_params.height) ? int(std::lround(m_params.height)) : 100};
}

void CustomNetworkImage::setState(State state)
{
    m_state = state;
    // The fraction belongs to loading alone; progress() is empty in the other states.
    if (state != State::Loading)
        m_progress.reset();
    // The scaled copy may come from an earlier picture; paintEvent() makes a new one when it finds
    // this null.
    m_scaled = QPixmap();
    updateSpinner();
    update();
}

void CustomNetworkImage::updateSpinner()
{
    // The visibility test keeps a hidden widget from running an animation and asking for repaints.
    const bool spin = m_state == State::Loading && !m_progress && isVisible();
    if (spin && m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    else if (!spin)
        m_spin->stop();
}

void CustomNetworkImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget that began loading before it was shown starts its spinner here.
    updateSpinner();
}

void CustomNetworkImage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateSpinner();
}

void CustomNetworkImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());

    switch (m_state) {
    case State::Loaded: {
        const qreal dpr = devicePixelRatioF();
        // Measured in device pixels: a 100 x 100 box at ratio 1.5 needs 150 x 150. A resize or a
        // change of ratio alters this size, and the copy is then rebuilt.
        const QSize target = (box.size() * dpr).toSize();
        if (m_scaled.isNull() || m_scaled.size() != target) {
            // Scale to cover the box, then crop the middle.
            const QImage covered = m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // For a 100 x 100 target, a 400 x 200 picture is scaled to 200 x 100 and the crop
            // starts at x = 50, losing 50 on either side.
            const QRect crop((covered.width() - target.width()) / 2, (covered.height() - target.height()) / 2,
                             target.width(), target.height());
            m_scaled = QPixmap::fromImage(covered.copy(crop));
            // Makes the 150 pixels of that example draw as 100 logical units, filling the box
            // exactly.
            m_scaled.setDevicePixelRatio(dpr);
        }
        const BorderRadius radii{m_params.topLeftRadius, m_params.topRightRadius, m_params.bottomLeftRadius,
                                 m_params.bottomRightRadius};
        p.setClipPath(radii.path(box));
        p.drawPixmap(QPointF(0, 0), m_scaled);
        break;
    }
    case State::Loading: {
        // The ring is at most 36 across and shrinks in small boxes: a height of 30 gives 26.
        const double side = std::min({36.0, box.width() - 4, box.height() - 4});
        QRectF ring(0, 0, side, side);
        ring.moveCenter(box.center());
        p.setPen(QPen(m_params.progressColor, 2, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        if (m_progress) {
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The ring
            // thus starts at the top, and the negative span runs clockwise: 0.25 gives -1440, a
            // quarter turn.
            p.drawArc(ring, 90 * 16, -int(std::lround(*m_progress * 360 * 16)));
        } else {
            // A spinning arc whose length breathes as it turns.
            const double sweep = 40 + 220 * (0.5 - 0.5 * std::cos(m_angle * 2 * std::numbers::pi / 180.0));
            // The sweep grows from 40 degrees at angle 0 to 260 at 90 and is back at 40 at 180.
            // The start turns at twice the angle, two full turns per loop, so the jump from 360 to
            // 0 does not show.
            p.drawArc(ring, int(std::lround((90 - m_angle * 2) * 16)), -int(std::lround(sweep * 16)));
        }
        break;
    }
    case State::Fallback: {
        // The icon takes half the height, 50 in a box of 100, and at least 1 so that a flat box
        // still gives a valid font size.
        const int size = std::max(1, int(std::lround(box.height() / 2)));
        p.setFont(MaterialIcons::font(size));
        p.setPen(m_params.iconColor);
        p.drawText(box, Qt::AlignCenter, MaterialIcons::text(m_params.fallbackIcon));
        break;
    }
    }
}
