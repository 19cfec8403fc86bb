#pragma once

#include <QCoroTask>
#include <QObject>

// Carries the start-up flow: connectivity, automatic sign-in, the app's version, then the
// first real screen.
class SplashController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<> initializeApp();
    QCoro::Task<bool> _checkInternetConnectionStatus();
};

// The binding of "/splash-page": a new controller for each visit, made on first use and
// discarded with the route.
struct SplashBinding {
    static void dependencies(class RouteScope &scope);
};
