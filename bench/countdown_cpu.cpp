// CPU cost of the payment view while its countdown runs, against the same view with the
// countdown stopped. Usage: tarvo-bench-countdown [seconds per run, default 30]
//
// The view shows a charge made at a sandbox payment server on loopback (running on a
// thread of its own), with the window shown (offscreen, or a real window under X11 when
// QT_QPA_PLATFORM=xcb). CPU time is the process's user + system time over the run.
#include "model/User.h"
#include "navigation/Navigator.h"
#include "payments/PaymentController.h"
#include "sandbox/SandboxServer.h"
#include "screens/payment/PaymentConfirmVerification.h"
#include "screens/payment/PaymentPage.h"
#include "server/ServerSettings.h"
#include "ui/theme/AppFonts.h"

#include "BenchReport.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {
// A tick source that never ticks: the view as it is once the countdown is over.
class StoppedTicks final : public TickSource {
public:
    void start() override {}
    void stop() override {}
    [[nodiscard]] bool isActive() const override { return false; }
};

// Shows the view for `payment` for `seconds` and gives the CPU seconds it took.
double run(const Payment &payment, int seconds, bool ticking, int *checks)
{
    PaymentConfirmVerification::setTimingFactory([ticking] {
        if (ticking)
            return PaymentConfirmVerification::Timing{std::make_unique<FrameTickSource>(), steadyClock()};
        return PaymentConfirmVerification::Timing{std::make_unique<StoppedTicks>(), steadyClock()};
    });
    QWidget window;
    window.resize(800, 600);
    User user;
    user.accessCode = QStringLiteral("PADARIA123");
    Navigator navigator(&window, &user);
    auto *view = new PaymentPage(std::make_shared<Payment>(payment));
    navigator.setRoutes(
        {RouteDefinition{QStringLiteral("/bench"), [view](const RouteContext &) { return view; }, {}, {}}});
    navigator.offAllNamed(QStringLiteral("/bench"));
    window.show();
    bench::spinEvents(1000); // first layout and paints out of the figure
    if (checks && view->verification())
        QObject::connect(view->verification(), &PaymentConfirmVerification::automaticCheckStarted,
                         [checks] { ++*checks; });
    const double before = bench::cpuSeconds();
    bench::spinEvents(seconds * 1000);
    return bench::cpuSeconds() - before;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    registerApplicationFonts();
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;

    sandbox::SandboxHost server;
    if (!server.start()) {
        std::fprintf(stderr, "the sandbox payment server did not start\n");
        return 1;
    }
    ServerSettings::setCurrent({server.address(), {server.certificate()}});

    Payment payment;
    payment.value = QStringLiteral("R$\u00A012,50");
    const ResultMap made = QCoro::waitFor(implementManager(QStringLiteral("PADARIA123"), payment));
    const QJsonObject body = made.data().toObject();
    payment.id = qint64(body.value(QStringLiteral("payment_id")).toDouble());
    payment.qrCodeBase64 = body.value(QStringLiteral("qr_code_base64")).toString();
    payment.linkPayment = body.value(QStringLiteral("link_payment")).toString();

    int checks = 0;
    const double stopped = run(payment, seconds, false, nullptr);
    const double counting = run(payment, seconds, true, &checks);
    const double extra = (counting - stopped) / seconds * 100.0;
    std::printf("platform %s, %d s per run\n", qPrintable(QGuiApplication::platformName()), seconds);
    std::printf("countdown stopped: %.3f s CPU (%.2f %% of one core)\n", stopped, stopped / seconds * 100.0);
    std::printf("countdown running: %.3f s CPU (%.2f %% of one core), %d automatic checks\n", counting,
                counting / seconds * 100.0, checks);
    std::printf("cost of the countdown: %.2f %% of one core (goal: at most 2 %%)\n", extra);
    bench::report("countdown_pct", counting / seconds * 100.0);
    bench::report("countdown_floor_pct", stopped / seconds * 100.0);
    return 0;
}
