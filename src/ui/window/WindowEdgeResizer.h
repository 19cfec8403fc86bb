#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QWidget;
class QWindow;

// Lets a frameless window be resized by its edges and corners. Over a band along the
// border the pointer shows the matching resize cursor; a press there hands the resize to
// the platform (the window manager draws and limits it), and where the platform cannot
// (no window manager, offscreen) the window follows the pointer by hand until the button
// is released, never below its minimum size. Nothing happens while the window is
// maximised or full screen, or when its size is fixed.
//
// It watches the native window rather than the widgets, so it sees the pointer over every
// child (and over open dialogs) before they do.
class WindowEdgeResizer : public QObject {
    Q_OBJECT
public:
    // The band along each edge, in logical pixels.
    static constexpr int border = 6;
    // How far from a corner, along an edge, the band still resizes diagonally.
    static constexpr int cornerReach = 16;

    // Attaches to `window` (a top-level widget), which owns it.
    explicit WindowEdgeResizer(QWidget *window);
    ~WindowEdgeResizer() override;

    // The edges a press at `pos` (window coordinates) would move; none outside the band or
    // while the window cannot be resized.
    [[nodiscard]] Qt::Edges edgesAt(QPoint pos) const;
    // True while a resize by hand is under way.
    [[nodiscard]] bool isResizingByHand() const { return m_dragEdges != Qt::Edges(); }

    [[nodiscard]] static Qt::CursorShape cursorFor(Qt::Edges edges);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    [[nodiscard]] bool resizable() const;
    bool onMouse(QMouseEvent *event);
    void showCursor(Qt::Edges edges);
    void resizeByHand(QPoint global);

    QWidget *m_window;
    QPointer<QWindow> m_handle;
    Qt::Edges m_cursorEdges;
    Qt::Edges m_dragEdges;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
};
