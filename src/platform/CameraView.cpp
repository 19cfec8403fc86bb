/*
 * Implements the shared parts of the camera interface: its error type, the watch for cameras
 * coming and going, and the painting of the scan area. pollPresence() records a first answer and
 * starts a timer; each tick compares a new answer with the last one in checkPresence(), which
 * emits camerasChanged() when they differ.
 */
#include "platform/CameraView.h"

#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

CameraError::CameraError(QString code, QString description)
    : std::runtime_error((code + QStringLiteral(": ") + description).toStdString())
    , m_code(std::move(code))
    , m_description(std::move(description))
{
}

CameraViewController::CameraViewController(QObject *parent)
    : QObject(parent)
{
}

CameraView::CameraView(QObject *parent)
    : QObject(parent)
{
}

void CameraView::pollPresence(PresenceProbe probe)
{
    if (isPollingPresence())
        return;
    if (!m_presencePoll) {
        m_presencePoll = new QTimer(this);
        m_presencePoll->setInterval(presencePollIntervalMs);
        connect(m_presencePoll, &QTimer::timeout, this, [this] {
            // Listeners are checked only on a tick, so the timer can outlive the last one by up to
            // an interval. A later pollPresence() starts it again from a fresh answer.
            if (!isSignalConnected(QMetaMethod::fromSignal(&CameraView::camerasChanged))) {
                m_presencePoll->stop();
                return;
            }
            checkPresence();
        });
    }
    m_presenceProbe = std::move(probe);
    m_lastPresence = m_presenceProbe();
    m_presencePoll->start();
}

bool CameraView::isPollingPresence() const
{
    return m_presencePoll && m_presencePoll->isActive();
}

void CameraView::checkPresence()
{
    const std::optional<bool> present = m_presenceProbe();
    // Both answers must be known: present, unknown, absent announces nothing, because the unknown
    // answer replaces the earlier one.
    const bool changed = present && m_lastPresence && *m_lastPresence != *present;
    m_lastPresence = present;
    if (changed)
        Q_EMIT camerasChanged(*present);
}

QRectF ScanAreaOverlay::cutOut(const QRectF &view, double margin) const
{
    const QRectF inner = view.adjusted(margin, margin, -margin, -margin);
    // A 300 by 200 view with margin 10 leaves 280 by 180, so the side is 180 rather than 250. A
    // margin that eats the whole view gives 0, not a negative size.
    const double side = std::max(0.0, std::min({cutOutSize, inner.width(), inner.height()}));
    return {inner.center().x() - side / 2, inner.center().y() - side / 2, side, side};
}

void ScanAreaOverlay::paint(QPainter &painter, const QRectF &view, double margin) const
{
    const QRectF area = cutOut(view, margin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QPainterPath dimmed;
    // The area lies inside the view's rectangle, so odd-even filling leaves it clear.
    dimmed.setFillRule(Qt::OddEvenFill);
    dimmed.addRect(view);
    if (borderRadius > 0)
        dimmed.addRoundedRect(area, borderRadius, borderRadius);
    else
        dimmed.addRect(area);
    painter.fillPath(dimmed, overlayColor);

    // Each corner is an L of two bars lying just outside the area, so the picture inside
    // stays whole.
    const double w = borderWidth;
    // Capped so that bars on one side meet at most in the middle: an area 60 wide with 3 wide
    // borders gives 33, half of the outer 66.
    const double len = std::min(borderLength + w, area.width() / 2 + w);
    const QRectF outer = area.adjusted(-w, -w, w, w);
    QPainterPath corners;
    corners.addRect(outer.left(), outer.top(), len, w);
    corners.addRect(outer.left(), outer.top(), w, len);
    corners.addRect(outer.right() - len, outer.top(), len, w);
    corners.addRect(outer.right() - w, outer.top(), w, len);
    corners.addRect(outer.left(), outer.bottom() - w, len, w);
    corners.addRect(outer.left(), outer.bottom() - len, w, len);
    corners.addRect(outer.right() - len, outer.bottom() - w, len, w);
    corners.addRect(outer.right() - w, outer.bottom() - len, w, len);
    // The two bars of a corner overlap; odd-even filling would leave a hole there.
    corners.setFillRule(Qt::WindingFill);
    painter.fillPath(corners, borderColor);
    painter.restore();
}
