/*
 * Strokes a ring inside given bounds and decides, from a focus event, whether it should show.
 */
#include "ui/paint/FocusRing.h"

#include <QFocusEvent>
#include <QPainter>

namespace FocusRing {

void paint(QPainter &p, const QRectF &bounds, double radius, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width));
    // With width 2 the inset is 2, so the stroke covers 1 to 3 from the edge.
    const double inset = width / 2 + 1;
    const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
    if (radius < 0)
        p.drawEllipse(ring);
    else
        p.drawRoundedRect(ring, std::max(0.0, radius - inset), std::max(0.0, radius - inset));
    p.restore();
}

bool showsAfter(const QFocusEvent *event, bool shown)
{
    // Tested before FocusOut, or switching windows would clear the ring.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        return shown;
    if (event->type() == QEvent::FocusOut)
        return false;
    return event->reason() != Qt::MouseFocusReason;
}

} // namespace FocusRing
