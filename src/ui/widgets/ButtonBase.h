#pragma once

#include "ui/widgets/ButtonWidget.h"

#include <limits>

// The application's button: builds the ButtonOptions (label in subtitle1 at weight 400 in
// textColor, transparent outline of width 1, no state colours) and the ButtonWidget.
class ButtonBase : public ButtonWidget {
    Q_OBJECT
public:
    static constexpr double infinity = std::numeric_limits<double>::infinity();

    struct Params {
        QString text;
        std::function<void()> onPressed;
        QWidget *trailingIcon = nullptr;
        QWidget *leadingIcon = nullptr;
        QWidget *topContent = nullptr;
        double width = infinity;
        double height = 40;
        QColor color;     // invalid: primaryColor
        QColor textColor; // invalid: white
        std::optional<double> elevation;
        std::optional<int> maxLines;
        std::optional<BorderRadius> borderRadius;
    };

    explicit ButtonBase(Params params, QWidget *parent = nullptr);

    [[nodiscard]] static ButtonOptions optionsFor(const Params &params);
};
