#pragma once

#include <QString>

#include <optional>

class QWidget;

// Hooks around a route's life. Every hook defaults to doing nothing; a middleware overrides
// the ones it needs. Middlewares run in ascending priority.
class NavigationMiddleware {
public:
    virtual ~NavigationMiddleware() = default;

    [[nodiscard]] virtual int priority() const { return 0; }
    // A route name to go to instead, or none to let the navigation through.
    virtual std::optional<QString> redirect(const QString &) { return std::nullopt; }
    virtual void onPageCalled(const QString &) {}
    virtual void onBindingsStart() {}
    virtual void onPageBuilt(QWidget *) {}
    virtual void onPageDispose() {}
};
