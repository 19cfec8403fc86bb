#pragma once

class QWidget;

// Window metrics read while a screen lays itself out, so sizes given as fractions of the
// window follow it when it is resized. `context` is any widget inside the window.
class ScreenSize {
public:
    static double getDeviceWidth(const QWidget *context);
    static double getDeviceHeight(const QWidget *context);
    // The top system inset; a desktop window has none.
    static double getDeviceStatucBarHeight(const QWidget *context);
};
