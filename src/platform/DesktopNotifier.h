#pragma once

#include <QString>

// The desktop's notifications: a short message shown outside the application's window, for
// when the operator is looking elsewhere. Showing one never fails and never waits; where the
// desktop has no notifications, nothing is shown.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;

    virtual void notify(const QString &title, const QString &body) = 0;
};
