/*
 * Fills in the defaults of a plain button and passes the result to ButtonWidget. The constructor
 * sends its parameters through widgetParams, which copies the content across and asks optionsFor
 * for the look.
 */
#include "ui/widgets/ButtonBase.h"

#include "ui/theme/MyThemes.h"

namespace {
ButtonWidget::Params widgetParams(const ButtonBase::Params &p)
{
    return ButtonWidget::Params{
        .text = p.text,
        .leadingIcon = p.leadingIcon,
        .trailingIcon = p.trailingIcon,
        .topContent = p.topContent,
        .onPressed = p.onPressed,
        .options = ButtonBase::optionsFor(p),
        .maxLines = p.maxLines.value_or(1),
    };
}
} // namespace

// Static, since it has to run before the base class is constructed.
ButtonOptions ButtonBase::optionsFor(const Params &p)
{
    // A colour that was never set is invalid, and that is what selects the default here and for
    // the fill.
    const QColor textColor = p.textColor.isValid() ? p.textColor : QColor(Qt::white);
    // The label keeps subtitle1's 18 pixels but drops from weight 500 to 400.
    return ButtonOptions{
        .textStyle = MyThemes::of().subtitle1().withColor(textColor).withWeight(400),
        .elevation = p.elevation.value_or(2),
        .height = p.height,
        .width = p.width,
        .color = p.color.isValid() ? p.color : MyThemes::of().primaryColor(),
        .disabledColor = std::nullopt,
        .disabledTextColor = std::nullopt,
        .splashColor = std::nullopt,
        .borderRadius = p.borderRadius.value_or(BorderRadius::all(8)),
        .borderSide = BorderSide{Qt::transparent, 1},
    };
}

ButtonBase::ButtonBase(Params params, QWidget *parent)
    : ButtonWidget(widgetParams(params), parent)
{
}
