#include "ui/window/WindowEdgeResizer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

WindowEdgeResizer::WindowEdgeResizer(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    attach();
}

WindowEdgeResizer::~WindowEdgeResizer()
{
    // The resize cursor is the application's override: never leave it behind.
    showCursor({});
}

void WindowEdgeResizer::attach()
{
    QWindow *handle = m_window->windowHandle();
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (m_handle)
        m_handle->installEventFilter(this);
}

bool WindowEdgeResizer::resizable() const
{
    if (m_window->isMaximized() || m_window->isFullScreen() || m_window->isMinimized())
        return false;
    const QSize min = m_window->minimumSize();
    const QSize max = m_window->maximumSize();
    return min.width() < max.width() || min.height() < max.height();
}

Qt::Edges WindowEdgeResizer::edgesAt(QPoint pos) const
{
    if (!resizable())
        return {};
    const int w = m_window->width();
    const int h = m_window->height();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= w || pos.y() >= h)
        return {};
    const bool nearLeft = pos.x() < border;
    const bool nearRight = pos.x() >= w - border;
    const bool nearTop = pos.y() < border;
    const bool nearBottom = pos.y() >= h - border;
    if (!nearLeft && !nearRight && !nearTop && !nearBottom)
        return {};

    // Inside the band, a point close enough to a corner takes both of its edges, so the
    // corners are easier to catch than a band's width.
    Qt::Edges edges;
    if (nearLeft || ((nearTop || nearBottom) && pos.x() < cornerReach))
        edges |= Qt::LeftEdge;
    else if (nearRight || ((nearTop || nearBottom) && pos.x() >= w - cornerReach))
        edges |= Qt::RightEdge;
    if (nearTop || ((nearLeft || nearRight) && pos.y() < cornerReach))
        edges |= Qt::TopEdge;
    else if (nearBottom || ((nearLeft || nearRight) && pos.y() >= h - cornerReach))
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape WindowEdgeResizer::cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges.testAnyFlags(Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges.testAnyFlags(Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share the falling diagonal.
        const bool falling = edges.testFlag(Qt::LeftEdge) == edges.testFlag(Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void WindowEdgeResizer::showCursor(Qt::Edges edges)
{
    if (edges == m_cursorEdges)
        return;
    // An override: the widgets under the band (title bar, buttons) set cursors of their own.
    if (edges == Qt::Edges())
        QGuiApplication::restoreOverrideCursor();
    else if (m_cursorEdges == Qt::Edges())
        QGuiApplication::setOverrideCursor(cursorFor(edges));
    else
        QGuiApplication::changeOverrideCursor(cursorFor(edges));
    m_cursorEdges = edges;
}

void WindowEdgeResizer::resizeByHand(QPoint global)
{
    const QPoint delta = global - m_pressGlobal;
    const QSize min = m_window->minimumSize().expandedTo(QSize(1, 1));
    const QSize max = m_window->maximumSize();
    QRect g = m_startGeometry;
    // The edge that is not dragged stays where it was; the dragged one stops at the limits.
    if (m_dragEdges & Qt::LeftEdge) {
        const int right = g.left() + g.width();
        g.setLeft(std::clamp(g.left() + delta.x(), right - max.width(), right - min.width()));
    } else if (m_dragEdges & Qt::RightEdge) {
        g.setWidth(std::clamp(g.width() + delta.x(), min.width(), max.width()));
    }
    if (m_dragEdges & Qt::TopEdge) {
        const int bottom = g.top() + g.height();
        g.setTop(std::clamp(g.top() + delta.y(), bottom - max.height(), bottom - min.height()));
    } else if (m_dragEdges & Qt::BottomEdge) {
        g.setHeight(std::clamp(g.height() + delta.y(), min.height(), max.height()));
    }
    if (g != m_window->geometry())
        m_window->setGeometry(g);
}

bool WindowEdgeResizer::onMouse(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseMove:
        if (isResizingByHand()) {
            resizeByHand(global);
            return true;
        }
        // While another button drags something (a move of the title bar), the band is not live.
        showCursor(event->buttons() == Qt::NoButton ? edgesAt(pos) : Qt::Edges());
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (event->button() != Qt::LeftButton)
            return isResizingByHand();
        const Qt::Edges edges = edgesAt(pos);
        if (edges == Qt::Edges())
            return false;
        if (event->type() == QEvent::MouseButtonDblClick)
            return true; // a double click on the border is not one on the title bar
        showCursor(edges);
        if (m_handle && m_handle->startSystemResize(edges)) {
            // The platform resizes from here and may keep the release to itself.
            showCursor({});
            return true;
        }
        m_dragEdges = edges;
        m_pressGlobal = global;
        m_startGeometry = m_window->geometry();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!isResizingByHand() || event->button() != Qt::LeftButton)
            return isResizingByHand();
        resizeByHand(global);
        m_dragEdges = {};
        showCursor(edgesAt(m_window->mapFromGlobal(global)));
        return true;
    default:
        return false;
    }
}

bool WindowEdgeResizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // The native window exists from the first show (or an explicit winId()) on.
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            attach();
        else if (event->type() == QEvent::WindowStateChange && !resizable())
            showCursor({});
        return false;
    }
    if (watched == m_handle) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            return onMouse(static_cast<QMouseEvent *>(event));
        case QEvent::Leave:
            if (!isResizingByHand())
                showCursor({});
            break;
        default:
            break;
        }
    }
    return false;
}
