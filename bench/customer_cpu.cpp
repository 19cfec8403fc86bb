// CPU cost of the customer display during a charge: the operator's payment view with a new
// charge and its countdown running, with the customer display open beside it (a window of
// 1024×600 showing the same charge's QR code and its time left), against the operator's
// view alone. Usage: tarvo-bench-customer-cpu [seconds per run, default 20] [pairs, default 3]
//
// Each pair runs the view alone, then the view with the display, each with a charge of its
// own made by the page at a sandbox payment server on loopback (running on a thread of its
// own), the windows shown (offscreen, or real windows under X11 when QT_QPA_PLATFORM=xcb).
// CPU time is the process's user + system time over the run, from a second after the charge's
// QR code is shown. Every run is reported; scripts/bench takes their medians.
#include "model/User.h"
#include "navigation/Navigator.h"
#include "sandbox/SandboxServer.h"
#include "screens/customer/CustomerDisplay.h"
#include "screens/customer/CustomerFeed.h"
#include "screens/customer/CustomerScreen.h"
#include "screens/payment/PaymentPage.h"
#include "screens/payment/QrCodeImage.h"
#include "server/ServerSettings.h"
#include "ui/theme/AppFonts.h"

#include "BenchReport.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Waits up to `ms` for `done`, looking every 20 ms.
template <typename Done> bool waitUntil(int ms, Done done)
{
    for (int waited = 0; !done(); waited += 20) {
        if (waited >= ms)
            return false;
        bench::spinEvents(20);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Makes a new charge in the operator's view (and, with `display`, shows it on the customer
// display too) and gives the CPU seconds of the next `seconds`; a negative value when the
// charge did not reach the screens.
double run(int seconds, bool display)
{
    QWidget window;
    window.resize(800, 600);
    User user;
    user.accessCode = QStringLiteral("PADARIA123");
    Navigator navigator(&window, &user);
    std::unique_ptr<CustomerDisplay> customer;
    if (display) {
        customer = std::make_unique<CustomerDisplay>(CustomerFeed::current(), nullptr);
        customer->choose({CustomerDisplayChoice::Mode::Window, {}});
        customer->screenWindow()->resize(1024, 600);
    }
    auto payment = std::make_shared<Payment>();
    payment->value = QStringLiteral("R$\u00A012,50");
    PaymentPage *view = nullptr;
    navigator.setRoutes({RouteDefinition{QStringLiteral("/bench"),
                                         [&](const RouteContext &) {
                                             view = new PaymentPage(payment, {}, nullptr, &navigator);
                                             return view;
                                         },
                                         {},
                                         {}}});
    navigator.offAllNamed(QStringLiteral("/bench"));
    window.show();
    const bool shown = waitUntil(10'000, [&] {
        if (!view || !view->qrCode() || view->qrCode()->state() != QrCodeImage::State::Shown)
            return false;
        return !customer || (CustomerFeed::current().scene().phase == CustomerScene::Phase::Charging &&
                             !customer->screenWindow()->qrModules().isNull());
    });
    if (!shown)
        return -1;
    bench::spinEvents(1000); // first layouts and paints out of the figure
    const double before = bench::cpuSeconds();
    bench::spinEvents(seconds * 1000);
    const double spent = bench::cpuSeconds() - before;
    if (customer && CustomerFeed::current().scene().phase != CustomerScene::Phase::Charging)
        return -1; // the display no longer showed the countdown
    return spent;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    registerApplicationFonts();
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int pairs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    sandbox::SandboxHost server;
    if (!server.start()) {
        std::fprintf(stderr, "the sandbox payment server did not start\n");
        return 1;
    }
    ServerSettings::setCurrent({server.address(), {server.certificate()}});
    // The feed follows charges once a point of sale is signed in.
    CustomerFeed::current().signedIn(QStringLiteral("Loja"), QString());

    std::vector<double> alone;
    std::vector<double> both;
    for (int pair = 0; pair < pairs; ++pair) {
        for (const bool display : {false, true}) {
            const double spent = run(seconds, display);
            if (spent < 0) {
                std::fprintf(stderr, "the charge did not reach the %s\n",
                             display ? "customer display" : "operator's view");
                return 1;
            }
            const double pct = spent / seconds * 100.0;
            (display ? both : alone).push_back(pct);
            bench::report(display ? "customer_pct" : "customer_floor_pct", pct);
        }
    }
    const double a = median(alone);
    const double b = median(both);
    std::printf("platform %s, %d pairs of %d s\n", qPrintable(QGuiApplication::platformName()), pairs, seconds);
    std::printf("operator's view alone: %.2f %% of one core (median)\n", a);
    std::printf("with the customer display: %.2f %% of one core (median)\n", b);
    std::printf("cost of the customer display: %+.2f %% of one core (goal: at most 0.5 %%)\n", b - a);
    return 0;
}
