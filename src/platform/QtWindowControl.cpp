/*
 * Drives one top-level widget through a guarded pointer that it does not own. The pointer turns
 * null once the widget is destroyed, so each call checks it first and then does nothing or answers
 * false. Start-up options are applied in a later event-loop turn, before the completion runs.
 */
#include "platform/QtWindowControl.h"

#include <QTimer>

void QtWindowControl::ensureInitialized()
{
    if (m_window)
        m_window->winId(); // creates the native window
}

void QtWindowControl::applyOptions(QWidget *window, const WindowOptions &options)
{
    // Either option drops the whole native frame, title bar and buttons together. Changing window
    // flags hides a visible widget, so this belongs before the first show.
    if (options.hideTitleBar || options.hideWindowButtons)
        window->setWindowFlag(Qt::FramelessWindowHint, true);
    Qt::WindowStates state = window->windowState();
    state &= ~Qt::WindowFullScreen;
    state &= ~Qt::WindowMaximized;
    state &= ~Qt::WindowMinimized;
    window->setWindowState(state);
    window->setMinimumSize(options.minimumSize);
}

void QtWindowControl::waitUntilReadyToShow(const WindowOptions &options, std::function<void()> completion)
{
    QPointer<QWidget> window = m_window;
    // Deferred to the event loop: the root's first frames may be built before the window shows.
    QTimer::singleShot(0, window, [window, options, completion = std::move(completion)] {
        if (!window)
            return;
        applyOptions(window, options);
        if (completion)
            completion();
    });
}

bool QtWindowControl::isFullScreen() const
{
    return m_window && m_window->isFullScreen();
}
bool QtWindowControl::isMaximized() const
{
    return m_window && m_window->isMaximized();
}
bool QtWindowControl::isMinimized() const
{
    return m_window && m_window->isMinimized();
}

void QtWindowControl::show()
{
    if (m_window)
        m_window->show();
}

void QtWindowControl::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
    m_window->setFocus(Qt::ActiveWindowFocusReason);
}

void QtWindowControl::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void QtWindowControl::maximize()
{
    if (m_window)
        m_window->showMaximized();
}

void QtWindowControl::restore()
{
    if (m_window)
        m_window->showNormal();
}

void QtWindowControl::unminimize()
{
    if (m_window && m_window->isMinimized())
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
}

void QtWindowControl::close()
{
    if (m_window)
        m_window->close();
}
