/*
 * Derives a ten-step palette from one colour by moving its red, green and blue channels separately
 * towards 255 or 0.
 */
#include "ui/theme/Swatch.h"

#include <algorithm>
#include <cmath>

namespace {
int clampChannel(double v)
{
    return std::clamp(int(std::round(v)), 0, 255); // std::round rounds half away from zero
}

// Adds a share of the distance to 255: channel 102 at 0.9 becomes 102 + 137.7 = 239.7, rounded to
// 240.
QColor tint(const QColor &c, double factor)
{
    auto ch = [factor](int v) { return clampChannel(v + (255 - v) * factor); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

// Rounds the amount taken away, not the result: channel 5 at 0.1 loses 0.5, rounded to 1, and
// becomes 4.
QColor shade(const QColor &c, double factor)
{
    auto ch = [factor](int v) { return std::clamp(v - int(std::round(v * factor)), 0, 255); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}
} // namespace

QMap<int, QColor> Swatch::generate(const QColor &base)
{
    // Drops the alpha of the base, so entry 500 is opaque too.
    const QColor opaque(base.red(), base.green(), base.blue());
    return {
        {50, tint(opaque, 0.9)},   {100, tint(opaque, 0.8)},  {200, tint(opaque, 0.6)},
        {300, tint(opaque, 0.4)},  {400, tint(opaque, 0.2)},  {500, opaque},
        {600, shade(opaque, 0.1)}, {700, shade(opaque, 0.2)}, {800, shade(opaque, 0.3)},
        {900, shade(opaque, 0.4)},
    };
}
