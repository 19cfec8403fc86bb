#pragma once

#include <QWidget>

// The frame of a route whose screen is not part of this build yet: the title bar on the
// page background, so the window can still be moved, resized and closed.
class PendingPage : public QWidget {
    Q_OBJECT
public:
    explicit PendingPage(const QString &objectName, QWidget *parent = nullptr);
};
