#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// An immutable text style: family, pixel size, weight and colour. Variants are made with
// the with*() copies, the way screens ask for "subtitle1 at weight 400" and the like.
struct TextStyle {
    QString family;
    double size = 14;
    int weight = 400;
    QColor color;

    [[nodiscard]] TextStyle withSize(double s) const
    {
        auto c = *this;
        c.size = s;
        return c;
    }
    [[nodiscard]] TextStyle withWeight(int w) const
    {
        auto c = *this;
        c.weight = w;
        return c;
    }
    [[nodiscard]] TextStyle withColor(const QColor &col) const
    {
        auto c = *this;
        c.color = col;
        return c;
    }

    // The font for this style; the pixel size is rounded because QFont sizes text in whole pixels.
    [[nodiscard]] QFont font() const;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};
