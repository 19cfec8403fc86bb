/*
 * Builds a closed outline of a rectangle with a separate radius for each corner, first scaling the
 * radii to fit and then tracing the sides clockwise from the top left.
 */
#include "ui/paint/BorderRadius.h"

#include <algorithm>

QPainterPath BorderRadius::path(const QRectF &rect) const
{
    // Negative radii count as square corners.
    double tl = std::max(0.0, topLeft), tr = std::max(0.0, topRight);
    double bl = std::max(0.0, bottomLeft), br = std::max(0.0, bottomRight);
    // The same scaling browsers use: shrink every radius by the worst side's ratio.
    double scale = 1.0;
    // On a 100 by 40 rectangle with four radii of 30, the vertical sums of 60 exceed 40, so all
    // radii scale by 2/3 to 20.
    const auto limit = [&scale](double sum, double side) {
        if (sum > side && sum > 0)
            scale = std::min(scale, side / sum);
    };
    limit(tl + tr, rect.width());
    limit(bl + br, rect.width());
    limit(tl + bl, rect.height());
    limit(tr + br, rect.height());
    tl *= scale;
    tr *= scale;
    bl *= scale;
    br *= scale;

    QPainterPath p;
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    p.moveTo(l + tl, t);
    p.lineTo(r - tr, t);
    // Angles start at three o'clock and negative sweeps run clockwise. A zero radius needs no arc,
    // as the line already ends in the corner.
    if (tr > 0)
        p.arcTo(QRectF(r - 2 * tr, t, 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r, b - br);
    if (br > 0)
        p.arcTo(QRectF(r - 2 * br, b - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(l + bl, b);
    if (bl > 0)
        p.arcTo(QRectF(l, b - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(l, t + tl);
    if (tl > 0)
        p.arcTo(QRectF(l, t, 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}
