#pragma once

#include <QColor>
#include <QMap>

// The ten shades (50, 100, ..., 900) of a primary colour: lighter shades tint each channel
// towards white, darker ones shade it towards black; 500 is the colour itself.
class Swatch {
public:
    static QMap<int, QColor> generate(const QColor &base);
};
