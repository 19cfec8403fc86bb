#include "platform/CameraView.h"

#include <QPainter>
#include <QPainterPath>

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

QRectF ScanAreaOverlay::cutOut(const QRectF &view, double margin) const
{
    const QRectF inner = view.adjusted(margin, margin, -margin, -margin);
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
    corners.setFillRule(Qt::WindingFill);
    painter.fillPath(corners, borderColor);
    painter.restore();
}
