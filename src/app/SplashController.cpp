#include "app/SplashController.h"

#include "access/AuthController.h"
#include "app/NoInternetPage.h"
#include "navigation/RouteNames.h"
#include "model/User.h"
#include "navigation/Navigator.h"
#include "navigation/RouteScope.h"
#include "platform/PlatformServices.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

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

    // Without its own payment server this build cannot work at all, network or not.
    if (PlatformServices *services = nav->services(); services && services->localServerFailed) {
        // Not while the start-up route is still being built: that would undo the navigation.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (stillOnStack(self) && nav)
            nav->offAllNamed(RouteNames::noInternet, NoInternetPage::localServerArgument);
        co_return;
    }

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
    } catch (...) {
        // The remembered code could not be read (a settings store that cannot be opened):
        // the operator signs in by hand.
        signedIn = false;
    }
    if (!stillOnStack(self) || !nav)
        co_return;

    // A step of its own: whatever happened to the sign-in, the footer shows the version.
    QString version;
    try {
        PlatformServices *services = nav->services();
        if (services && services->appVersion)
            version = co_await services->appVersion->version();
    } catch (...) {
        version.clear();
    }
    if (!stillOnStack(self) || !nav)
        co_return;
    nav->user().appVersion = version;
    nav->offAllNamed(signedIn ? RouteNames::home : RouteNames::login);
}

void SplashBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<SplashController>([] { return new SplashController; });
}
