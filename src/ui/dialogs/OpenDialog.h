#pragma once

#include <QString>

class QWidget;

// A titled dialog around `content` (a form or a panel, at most 300 wide; the dialog takes
// ownership). The close cross, a click outside and Esc close it by going back. It is
// centred and scrolls as a whole when it is taller than the window. The first control of
// `content` (else the close cross) has the keyboard focus when it opens.
void openDialog(QWidget *content, QString title);
