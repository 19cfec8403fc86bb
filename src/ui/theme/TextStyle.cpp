/*
 * Builds the QFont for a style, keeping the pixel size at least 1.
 */
#include "ui/theme/TextStyle.h"

#include <cmath>

QFont TextStyle::font() const
{
    QFont f(family);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Weight(weight));
    return f;
}
