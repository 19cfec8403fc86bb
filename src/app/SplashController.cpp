#include "app/SplashController.h"

#include "access/AuthController.h"
#include "navigation/RouteNames.h"
#include "model/User.h"
#include "navigation/Navigator.h"
#include "navigation/RouteScope.h"
#include "platform/PlatformServices.h"

#include <QPointer>

QCoro::Task<bool> SplashController::_checkInternetConnectionStatus()
{
    Navigator *nav = Navigator::global();
    PlatformServices *services = nav ? nav->services() : nullptr;
    if (!services || !services->connectivityProbe)
        co_return false;
    co_return co_await services->connectivityProbe->hasConnection();
}

bool SplashController::stillOnStack(const QPointer<SplashController> &self)
{
    if (!self)
        return false;
    const auto *scope = qobject_cast<const RouteScope *>(self->parent());
    return !scope || !scope->isDisposed();
}

QCoro::Task<> SplashController::initializeApp()
{
    QPointer<SplashController> self(this);
    QPointer<Navigator> nav(Navigator::global());
    if (!nav)
        co_return;

    bool connected = false;
    try {
        connected = co_await _checkInternetConnectionStatus();
    } catch (...) {
        connected = false; // a probe that fails counts as no connection
    }
    // The splash route was left while waiting (another navigation won): nothing more to do.
    if (!stillOnStack(self) || !nav)
        co_return;
    if (!connected) {
        nav->offAllNamed(RouteNames::noInternet);
        co_return;
    }

    bool signedIn = false;
    try {
        signedIn = co_await implementLoadSavedUser();
        if (!stillOnStack(self) || !nav)
            co_return;
        PlatformServices *services = nav->services();
        const QString version =
            (services && services->appVersion) ? co_await services->appVersion->version() : QString();
        if (!stillOnStack(self) || !nav)
            co_return;
        nav->user().appVersion = version;
    } catch (...) {
        if (!stillOnStack(self) || !nav)
            co_return;
        // Whatever failed, the operator can still sign in by hand.
        if (signedIn)
            nav->user().setUserLogout();
        signedIn = false;
    }
    nav->offAllNamed(signedIn ? RouteNames::home : RouteNames::login);
}

void SplashBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<SplashController>([] { return new SplashController; });
}
