// A large history: the time from the start of the fetch to the first painted rows, and the
// time of one value and date filter over the whole list.
// Usage: tarvo-bench-history [charges, default 10000] [filter runs, default 15]
#include "model/User.h"
#include "navigation/Navigator.h"
#include "payments/FilterController.h"
#include "payments/PaymentHistory.h"
#include "platform/ServiceRegistry.h"
#include "sandbox/SandboxServer.h"
#include "screens/history/PaymentsHistoryPage.h"
#include "screens/history/PaymentsTab.h"
#include "server/ServerSettings.h"
#include "ui/theme/AppFonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
// Notes the first paint of a list's rows.
class FirstPaint : public QObject {
public:
    qint64 at = -1;
    QElapsedTimer *clock = nullptr;
    QEventLoop *loop = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && at < 0 &&
            watched->objectName() == QLatin1String("qt_scrollarea_viewport")) {
            at = clock->elapsed();
            QTimer::singleShot(0, loop, &QEventLoop::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    registerApplicationFonts();
    singleton().registerLazySingleton<FilterController>([] { return std::make_unique<FilterController>(); });
    const int charges = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 15;

    sandbox::SandboxOptions options;
    options.generatedHistory = charges;
    sandbox::SandboxHost server(options);
    if (!server.start()) {
        std::fprintf(stderr, "the sandbox payment server did not start\n");
        return 1;
    }
    ServerSettings::setCurrent({server.address(), {server.certificate()}});

    QWidget window;
    window.resize(1280, 800);
    User user;
    user.accessCode = QStringLiteral("PADARIA123");
    Navigator navigator(&window, &user);
    window.show();

    QElapsedTimer clock;
    QEventLoop loop;
    FirstPaint watcher;
    watcher.clock = &clock;
    watcher.loop = &loop;
    app.installEventFilter(&watcher);
    clock.start();
    auto *page = new PaymentsHistoryPage;
    navigator.setRoutes(
        {RouteDefinition{QStringLiteral("/bench"), [page](const RouteContext &) { return page; }, {}, {}}});
    navigator.offAllNamed(QStringLiteral("/bench"));
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    app.removeEventFilter(&watcher);

    TransactionList all = page->allTransactions();
    // The fetch alone (TLS request, JSON parse, list of items), without any screen.
    QList<double> fetchMs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ResultMap result = QCoro::waitFor(implementGetPaymentsHistory(QStringLiteral("PADARIA123")));
        const TransactionList items = transactionsOf(result);
        fetchMs << double(timer.nsecsElapsed()) / 1e6;
        if (items.size() != all.size())
            std::fprintf(stderr, "the history changed size between fetches\n");
    }
    QList<double> filterMs;
    for (int i = 0; i < runs; ++i) {
        TransactionList list = all;
        QElapsedTimer timer;
        timer.start();
        implementGetFilteredPaymentsForValue(150.0, 20.0, list);
        implementGetFilteredPaymentsForDate(QDateTime::currentDateTime(), QDateTime::currentDateTime().addDays(-90),
                                            list);
        filterMs << double(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("platform %s, %d charges fetched\n", qPrintable(QGuiApplication::platformName()), int(all.size()));
    std::printf("fetch start to first painted rows: %lld ms\n", watcher.at);
    std::printf("fetch alone (request, parse, items): median %.0f ms of 3\n", median(fetchMs));
    std::printf("one value + date filter: median %.2f ms (min %.2f, max %.2f) over %d runs\n", median(filterMs),
                *std::min_element(filterMs.begin(), filterMs.end()),
                *std::max_element(filterMs.begin(), filterMs.end()), runs);
    return 0;
}
