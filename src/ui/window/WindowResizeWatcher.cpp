/*
 * Filters events of the owner and of its top-level window to run a callback. Owner events that may
 * mean a different window call rehook first, so the new window is already watched when the
 * callback runs.
 */
#include "ui/window/WindowResizeWatcher.h"

#include <QEvent>

WindowResizeWatcher::WindowResizeWatcher(QWidget *owner, std::function<void()> onChange)
    : QObject(owner)
    , m_owner(owner)
    , m_onChange(std::move(onChange))
{
    owner->installEventFilter(this);
    rehook();
}

void WindowResizeWatcher::rehook()
{
    QWidget *window = m_owner->window();
    if (window == m_window)
        return;
    // When the owner is itself the window, the constructor's filter serves both roles and must
    // stay.
    if (m_window && m_window != m_owner)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window && m_window != m_owner)
        m_window->installEventFilter(this);
}

bool WindowResizeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_owner && (type == QEvent::ParentChange || type == QEvent::Show || type == QEvent::Polish)) {
        rehook();
        if (m_onChange)
            m_onChange();
    }
    if (watched == m_window && type == QEvent::Resize && m_onChange)
        m_onChange();
    return QObject::eventFilter(watched, event);
}
