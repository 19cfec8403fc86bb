#pragma once

#include <QString>

// The waiting dialog: the dots animation (8 % of the window's height, primary colour), a
// gap of 10 and `text`. It fades in, counts as the navigation layer's own overlay
// (Navigator::isOverlayOpen()), ignores clicks outside and Esc, and has no button: the
// code that opened it closes it by going back once.
void loadingAlert(QString text);
