#pragma once

#include <QWidget>

class WindowEdgeResizer;

// The application's one top-level window: frameless, its own title bar drawn by the screens,
// resized by its border band.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    [[nodiscard]] WindowEdgeResizer *edgeResizer() const { return m_resizer; }

private:
    WindowEdgeResizer *m_resizer;
};
