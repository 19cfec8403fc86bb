#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Calls back whenever the window that holds `owner` changes size, and when `owner` is
// shown or moved to another parent (its window may then be a different one). Components
// sized as fractions of the window recompute themselves from the callback.
class WindowResizeWatcher : public QObject {
    Q_OBJECT
public:
    WindowResizeWatcher(QWidget *owner, std::function<void()> onChange);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rehook();

    QWidget *m_owner;
    QPointer<QWidget> m_window;
    std::function<void()> m_onChange;
};
