/*
 * Computes paper sizes in PDF points and converts them to and from Qt page layouts. Sizes read
 * from a layout are rounded by hundredths(), like the fixed ones, so that the two can compare
 * equal. Landscape is not stored but follows from width and height: fromPageLayout swaps the sides
 * to express it, and toPageLayout splits it again into a portrait size and an orientation.
 */
#include "platform/PrintService.h"

#include <QPageSize>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
double hundredths(double value)
{
    return std::round(value * 100.0) / 100.0;
}
} // namespace

PageFormat PageFormat::a4()
{
    return {595.28, 841.89};
}

PageFormat PageFormat::letter()
{
    return {612.0, 792.0};
}

PageFormat PageFormat::roll80()
{
    // 80 * 72 / 25.4 is 226.7717, kept as 226.77.
    return {hundredths(80 * 72 / 25.4), 841.89};
}

PageFormat PageFormat::roll58()
{
    return {hundredths(58 * 72 / 25.4), 841.89};
}

double PageFormat::printableWidth() const
{
    if (!isRoll())
        return width;
    constexpr double mm = 72 / 25.4;
    // 80 mm rolls lose 4 mm at each side; 58 mm ones (and narrower) 5 mm.
    const double side = width >= 70 * mm ? 4 * mm : 5 * mm;
    // For roll80, 226.77 less twice 11.34 leaves 204.09 points, which is 72 mm. A roll under 10 mm
    // would come out negative without the max.
    return std::max(0.0, width - 2 * side);
}

bool PageFormat::sameLayout(const PageFormat &other) const
{
    if (isRoll() && other.isRoll())
        return std::abs(width - other.width) < 0.01;
    return *this == other;
}

PageFormat PageFormat::fromPageLayout(const QPageLayout &layout)
{
    const QPageSize size = layout.pageSize();
    QSizeF points;
    // Converting from the unit the size was defined in keeps the well-known figures exact
    // (A4 is defined in millimetres, Letter in inches); QPageSize's own point size is whole.
    switch (size.definitionUnits()) {
    case QPageSize::Point:
        points = size.definitionSize();
        break;
    case QPageSize::Inch:
        points = size.definitionSize() * 72.0;
        break;
    default:
        points = size.size(QPageSize::Millimeter) * (72.0 / 25.4);
        break;
    }
    double w = hundredths(points.width());
    double h = hundredths(points.height());
    const bool wantLandscape = layout.orientation() == QPageLayout::Landscape;
    // A4 in landscape arrives as 595.28 by 841.89 and is swapped; a square has nothing to swap.
    if ((w > h) != wantLandscape && w != h)
        std::swap(w, h);
    return {w, h};
}

PageFormat PageFormat::landscape() const
{
    return width >= height ? *this : PageFormat{height, width};
}

QPageLayout PageFormat::toPageLayout() const
{
    // QPageLayout turns the size itself for Landscape, so it must be given the upright one.
    const QSizeF portrait(std::min(width, height), std::max(width, height));
    return QPageLayout(QPageSize(portrait, QPageSize::Point),
                       isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}
