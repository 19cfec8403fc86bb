#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

// Carries the start-up flow: the local payment server and connectivity, automatic sign-in,
// the app's version (read whatever the sign-in did), then the first real screen.
class SplashController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<> initializeApp();
    QCoro::Task<bool> _checkInternetConnectionStatus();

private:
    // False once this visit's route has left the stack (or the controller is gone).
    static bool stillOnStack(const QPointer<SplashController> &self);
};

// The binding of "/splash-page": a new controller for each visit, made on first use and
// discarded with the route.
struct SplashBinding {
    static void dependencies(class RouteScope &scope);
};
