#pragma once

class QWidget;

// The window's own title bar, drawn by the screens, stays usable while a dialog is open
// (the window can be moved, minimised, maximised and closed): dialogs cover the window
// below it. The title bar marks itself; the dialogs ask where it ends.
namespace WindowCaption {
void mark(QWidget *titleBar);
[[nodiscard]] bool isMarked(const QWidget *widget);
// The lower edge, in `host`'s coordinates, of the shown title bar inside `host`; 0 when
// there is none.
[[nodiscard]] int bottomIn(const QWidget *host);
} // namespace WindowCaption
