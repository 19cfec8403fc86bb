#pragma once

#include "navigation/DialogOverlay.h"
#include "navigation/NavigationMiddleware.h"
#include "navigation/RouteScope.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QStackedWidget;
class User;
struct PlatformServices;
class Navigator;

// What a route's page factory gets: the argument it was opened with and the route's
// dependency store.
struct RouteContext {
    QVariant argument;
    RouteScope *scope = nullptr;
    Navigator *navigator = nullptr;
};

struct RouteDefinition {
    QString name;
    std::function<QWidget *(const RouteContext &)> page;
    // Registers the route's controllers in its scope before the page is built.
    std::function<void(RouteScope &)> binding;
    QList<std::shared_ptr<NavigationMiddleware>> middlewares;
};

// The navigation layer and global context: the window's stack of routes, the dialogs over
// it, and the shared User that controllers reach without a screen of their own.
class Navigator : public QObject {
    Q_OBJECT
public:
    // `host` is the window area that routes and dialogs fill.
    Navigator(QWidget *host, User *user, QObject *parent = nullptr);
    ~Navigator() override;

    // The navigator of the running application: the most recent one constructed in the
    // application context in force (null once it is gone).
    static Navigator *global();
    // The navigator that shows `widget`: the one handed to it or to a widget holding it (a
    // route's page gets the one of its RouteContext; a navigator's window area is its own);
    // the global one for a widget that no navigator shows yet.
    static Navigator *of(const QWidget *widget);
    // Hands `navigator` to `widget` and everything it holds.
    static void handTo(QWidget *widget, Navigator *navigator);

    void setRoutes(QList<RouteDefinition> routes);

    // Replaces the whole stack with `route`; every dialog is removed.
    void offAllNamed(const QString &route, const QVariant &argument = {});
    // Pushes `route` on top of the current one.
    void toNamed(const QString &route, const QVariant &argument = {});
    // Closes the top dialog; otherwise the top route when one lies below it; otherwise nothing.
    void back();

    // True while a dialog opened through openNavigationDialog() (the loading dialog) is open.
    [[nodiscard]] bool isOverlayOpen() const;

    // Opens a dialog over the whole host. With options.navigationOverlay it counts for
    // isOverlayOpen(). The overlay closes through back() (or offAllNamed()).
    DialogOverlay *openDialog(QWidget *card, const DialogOptions &options);

    // Closes one dialog wherever it is in the pile (recovery after a failed flow closes the
    // loading dialog it left, even if an alert was opened above it meanwhile).
    void closeDialog(DialogOverlay *overlay);

    [[nodiscard]] int dialogCount() const;
    [[nodiscard]] DialogOverlay *topDialog() const;
    // The open dialogs, bottom first.
    [[nodiscard]] QList<DialogOverlay *> dialogs() const;
    [[nodiscard]] QStringList routeStack() const;
    [[nodiscard]] QString currentRoute() const;
    [[nodiscard]] QWidget *currentPage() const;
    [[nodiscard]] QWidget *host() const { return m_host; }
    [[nodiscard]] User &user() const { return *m_user; }
    // The platform facilities of the running application (may be null in narrow tests).
    [[nodiscard]] PlatformServices *services() const { return m_services; }
    void setServices(PlatformServices *services) { m_services = services; }

Q_SIGNALS:
    void routeChanged(const QString &route);
    void dialogsChanged();

private:
    struct Entry {
        QString name;
        QPointer<QWidget> page;
        QList<std::shared_ptr<NavigationMiddleware>> middlewares;
    };

    const RouteDefinition *resolve(const QString &name) const;
    std::optional<Entry> build(const QString &name, const QVariant &argument);
    void dispose(Entry &entry);
    void showTop();

    QWidget *m_host;
    User *m_user;
    PlatformServices *m_services = nullptr;
    QStackedWidget *m_stack;
    QList<RouteDefinition> m_routes;
    QList<Entry> m_entries;
    QList<QPointer<DialogOverlay>> m_dialogs;
};
