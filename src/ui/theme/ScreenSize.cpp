/*
 * Reports the size of the top-level window around a widget, so each widget in one window gives the
 * same answer. A null widget gives 0.
 */
#include "ui/theme/ScreenSize.h"

#include <QWidget>

namespace {
const QWidget *windowOf(const QWidget *context)
{
    return context ? context->window() : nullptr;
}
} // namespace

double ScreenSize::getDeviceWidth(const QWidget *context)
{
    const QWidget *w = windowOf(context);
    return w ? w->width() : 0.0;
}

double ScreenSize::getDeviceHeight(const QWidget *context)
{
    const QWidget *w = windowOf(context);
    return w ? w->height() : 0.0;
}

double ScreenSize::getDeviceStatucBarHeight(const QWidget *)
{
    return 0.0;
}
