#pragma once

#include "Find.h"

#include "model/User.h"
#include "navigation/Navigator.h"

#include <QImage>
#include <QSize>
#include <QWidget>

#include <memory>

// A top-level window of a chosen size with a Navigator over it and the shared User, the
// way the application sets itself up, for driving screens and dialogs offscreen.
class GuiHost {
public:
    explicit GuiHost(QSize size = QSize(800, 600));
    ~GuiHost();

    [[nodiscard]] QWidget *window() const { return m_window.get(); }
    [[nodiscard]] Navigator *navigator() const { return m_navigator; }
    [[nodiscard]] User &user() { return m_user; }

    // Replaces the route stack with `page` as the only route.
    void setPage(QWidget *page);
    // Pushes `page` as a new route over the current one.
    void pushPage(QWidget *page);
    // Shows the window and waits until it is exposed; false if that never happens.
    bool show();
    void resize(QSize size);
    [[nodiscard]] QImage grab() const;

private:
    QString addRoute(QWidget *page);

    User m_user;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator;
    QList<RouteDefinition> m_routes;
    int m_pages = 0;
};

// The child of the host's window of type T called `name`.
template <typename T> T *find(const GuiHost &host, const char *name)
{
    return find<T>(host.window(), name);
}
