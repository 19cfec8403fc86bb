/*
 * Fills the whole widget with black and then lets the overlay paint itself on top.
 */
#include "screens/qrscan/ScanAreaBackdrop.h"

#include <QPainter>

ScanAreaBackdrop::ScanAreaBackdrop(ScanAreaOverlay overlay, double margin, QWidget *parent)
    : QWidget(parent)
    , m_overlay(overlay)
    , m_margin(margin)
{
    setObjectName(QStringLiteral("cameraView"));
    // Qt skips erasing the background, so paintEvent has to cover every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScanAreaBackdrop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF area(rect());
    p.fillRect(area, Qt::black);
    m_overlay.paint(p, area, m_margin);
}
