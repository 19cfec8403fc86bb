#pragma once

#include "ui/paint/BorderRadius.h"
#include "ui/theme/TextStyle.h"

#include <QColor>

#include <optional>

// The outline of a button.
struct BorderSide {
    QColor color = Qt::transparent;
    double width = 1;

    friend bool operator==(const BorderSide &, const BorderSide &) = default;
};

// The style record of a ButtonWidget. The colour of `textStyle` is also the foreground;
// an absent state colour falls back to the toolkit's own for that state.
struct ButtonOptions {
    TextStyle textStyle;
    std::optional<double> elevation; // absent: 2
    double height = 40;
    double width = 130;
    QColor color;
    std::optional<QColor> disabledColor;
    std::optional<QColor> disabledTextColor;
    std::optional<QColor> splashColor;
    BorderRadius borderRadius = BorderRadius::all(8);
    BorderSide borderSide;

    friend bool operator==(const ButtonOptions &, const ButtonOptions &) = default;
};
