#pragma once

#include <QWidget>

// The application's one top-level window: frameless, its own title bar drawn by the screens.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
