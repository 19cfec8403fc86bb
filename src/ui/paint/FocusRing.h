#pragma once

#include <QColor>
#include <QRectF>

class QFocusEvent;
class QPainter;

// The mark of the control that has the keyboard focus: a ring 2 wide just inside the
// control's edge, in a colour that stands out from what it is drawn on (the control's
// foreground colour), so that it reads differently from the lighter fill of hover.
namespace FocusRing {

constexpr double width = 2;

// A rounded ring inside `bounds` (corner radius `radius`; an ellipse when `radius` < 0).
void paint(QPainter &p, const QRectF &bounds, double radius, const QColor &colour);

// Whether a focus change shows the ring: not when a click gave the focus (the press shows
// then), and a window becoming active again keeps what was shown (`shown` is kept as is).
bool showsAfter(const QFocusEvent *event, bool shown);

} // namespace FocusRing
