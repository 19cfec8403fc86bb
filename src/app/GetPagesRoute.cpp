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
        {RouteNames::home, [](const RouteContext &) -> QWidget * { return new HomePage; }, {}, reloaded()},
        {RouteNames::qrScan, [](const RouteContext &) -> QWidget * { return new QrScanPage; }, {}, {}},
        {RouteNames::login, [](const RouteContext &) -> QWidget * { return new LoginPage; }, {}, reloaded()},
        {RouteNames::noInternet,
         [](const RouteContext &c) -> QWidget * {
             return new NoInternetPage(c.argument.toString() == NoInternetPage::localServerArgument
                                           ? NoInternetPage::Reason::LocalServerFailed
                                           : NoInternetPage::Reason::NoConnection);
         },
         {},
         {}},
        {RouteNames::payment,
         [](const RouteContext &c) -> QWidget * { return new PaymentRoutePage(c.argument.value<Payment>()); },
         {},
         reloaded()},
        {RouteNames::paymentHistory,
         [](const RouteContext &) -> QWidget * { return new PaymentsHistoryRoutePage; },
         {},
         reloaded()},
    };
    return table;
}
