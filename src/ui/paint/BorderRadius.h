#pragma once

#include <QPainterPath>
#include <QRectF>

// Four corner radii, in logical pixels.
struct BorderRadius {
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;

    static constexpr BorderRadius all(double r) { return {r, r, r, r}; }

    friend bool operator==(const BorderRadius &, const BorderRadius &) = default;

    // The rounded rectangle `rect` with these corners; radii larger than half a side are
    // scaled down together so the corners never overlap.
    [[nodiscard]] QPainterPath path(const QRectF &rect) const;
};
