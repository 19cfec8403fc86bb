/*
 * Maps each route name to the function that makes its page, the dependencies to set up for it and
 * the middlewares it passes through. Only the splash route has a dependencies function; home,
 * login, payment and payment history carry a PageReloadedMiddleware.
 */
#include "app/GetPagesRoute.h"

#include "app/NoInternetPage.h"
#include "app/PageReloadedMiddleware.h"
#include "app/PendingPage.h"
#include "app/SplashController.h"
#include "app/SplashPage.h"
#include "navigation/RouteNames.h"
#include "screens/home/HomePage.h"
#include "screens/login/LoginPage.h"
#include "screens/history/PaymentsHistoryRoutePage.h"
#include "screens/payment/PaymentRoutePage.h"
#include "screens/qrscan/QrScanPage.h"

namespace {
// Makes a new middleware on each call, so no two routes share one. The table is static, so each
// instance stays with its route for the run.
QList<std::shared_ptr<NavigationMiddleware>> reloaded()
{
    return {std::make_shared<PageReloadedMiddleware>()};
}
} // namespace

const QList<RouteDefinition> &GetPagesRoute::pages()
{
    static const QList<RouteDefinition> table = {
        {RouteNames::splash,
         [](const RouteContext &c) -> QWidget * { return new SplashPage(c); },
         &SplashBinding::dependencies,
         {}},
        {RouteNames::home,
         [](const RouteContext &c) -> QWidget * { return new HomePage(nullptr, c.navigator); },
         {},
         reloaded()},
        {RouteNames::qrScan,
         [](const RouteContext &c) -> QWidget * { return new QrScanPage(nullptr, {}, nullptr, c.navigator); },
         {},
         {}},
        {RouteNames::login,
         [](const RouteContext &c) -> QWidget * { return new LoginPage(nullptr, nullptr, c.navigator); },
         {},
         reloaded()},
        {RouteNames::noInternet,
         [](const RouteContext &c) -> QWidget * {
             // Whatever the argument is, other than localServerArgument, the page gives the
             // missing connection as its reason.
             return new NoInternetPage(c.argument.toString() == NoInternetPage::localServerArgument
                                           ? NoInternetPage::Reason::LocalServerFailed
                                           : NoInternetPage::Reason::NoConnection,
                                       nullptr, c.navigator);
         },
         {},
         {}},
        {RouteNames::payment,
         [](const RouteContext &c) -> QWidget * {
             // QVariant::value() does not fail: with no argument, or one that cannot become a
             // Payment, the page receives a default-constructed Payment.
             return new PaymentRoutePage(c.argument.value<Payment>(), nullptr, c.navigator);
         },
         {},
         reloaded()},
        {RouteNames::paymentHistory,
         [](const RouteContext &c) -> QWidget * { return new PaymentsHistoryRoutePage(nullptr, c.navigator); },
         {},
         reloaded()},
    };
    return table;
}
