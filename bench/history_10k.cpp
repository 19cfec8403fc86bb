// A large history as its screen meets it: from the start of the fetch to the first painted
// rows, the peak memory of the fetch and what stays while the history is open, one wheel step
// on the list (painted and flushed) and a jump to its end, and one value and date filter over
// the whole list next to its floor, a plain loop over the same items, and the reading of its
// dates next to Qt's ISO reader over the same texts. The floors of the fetch, a bare Qt TLS
// GET and the same with QJsonDocument, are tarvo-bench-transfer-floor's.
// Usage: tarvo-bench-history [charges, default 10000] [filter runs, default 15] [server CA-FILE]
// With a server (host:port of a standalone tarvo-sandbox --history N, trusted through
// CA-FILE) no embedded sandbox is started.
#include "model/IsoDateTime.h"
#include "model/User.h"
#include "navigation/Navigator.h"
#include "payments/FilterController.h"
#include "payments/PaymentHistory.h"
#include "payments/PaymentTotals.h"
#include "payments/PaymentsSpreadsheet.h"
#include "platform/ServiceRegistry.h"
#include "sandbox/SandboxServer.h"
#include "screens/history/PaymentsHistoryPage.h"
#include "screens/history/PaymentsTab.h"
#include "server/ServerSettings.h"
#include "server/UserApi.h"
#include "ui/theme/AppFonts.h"

#include "BenchReport.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// Forgets the peak so far: VmHWM then follows what comes next (Linux).
void resetPeak()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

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

    std::unique_ptr<sandbox::SandboxHost> server;
    if (argc > 4) {
        ServerSettings::setCurrent(
            {QString::fromLocal8Bit(argv[3]), QSslCertificate::fromPath(QString::fromLocal8Bit(argv[4]))});
    } else {
        sandbox::SandboxOptions options;
        options.generatedHistory = charges;
        server = std::make_unique<sandbox::SandboxHost>(options);
        if (!server->start()) {
            std::fprintf(stderr, "the sandbox payment server did not start\n");
            return 1;
        }
        ServerSettings::setCurrent({server->address(), {server->certificate()}});
    }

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
    // The history is opened signed in, as in the app: the sign-in's request has been made
    // (TLS and the HTTP client loaded) and its answer let go.
    if (!QCoro::waitFor(implementAuthToLogin({{QStringLiteral("access_code"), QStringLiteral("PADARIA123")}}))
             .success())
        std::fprintf(stderr, "sign-in failed\n");
    app.installEventFilter(&watcher);
    resetPeak();
    const double baseMb = bench::residentKb() / 1024.0; // before the history is asked for
    clock.start();
    auto *page = new PaymentsHistoryPage;
    navigator.setRoutes(
        {RouteDefinition{QStringLiteral("/bench"), [page](const RouteContext &) { return page; }, {}, {}}});
    navigator.offAllNamed(QStringLiteral("/bench"));
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    app.removeEventFilter(&watcher);
    const double peakMb = bench::peakResidentKb() / 1024.0;
    {
        // Held while the history is open, once what the fetch used has gone.
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    const double heldMb = bench::residentKb() / 1024.0;
    // One wheel step on the list on screen, painted and flushed (repaint() does both at once),
    // then a jump to the end of the list.
    QList<double> scrollMs;
    double endMs = 0;
    PaymentsListView *list = nullptr;
    for (PaymentsListView *candidate : page->findChildren<PaymentsListView *>())
        if (candidate->isVisible())
            list = candidate;
    if (list) {
        QWidget *viewport = list->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int i = 0; i < 40; ++i) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::sendEvent(viewport, &wheel);
            viewport->repaint();
            scrollMs << double(timer.nsecsElapsed()) / 1e6;
        }
        QElapsedTimer timer;
        timer.start();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        viewport->repaint();
        endMs = double(timer.nsecsElapsed()) / 1e6;
    } else {
        std::fprintf(stderr, "no list on screen to scroll\n");
    }
    // The sign-in request alone (the same answer, its charges checked and not kept).
    QList<double> signInMs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ResultMap result =
            QCoro::waitFor(implementAuthToLogin({{QStringLiteral("access_code"), QStringLiteral("PADARIA123")}}));
        signInMs << double(timer.nsecsElapsed()) / 1e6;
        if (!result.success())
            std::fprintf(stderr, "sign-in failed\n");
    }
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
    // The day's takings: the totals lines of both tabs recomputed over the list a filter
    // leaves (one that keeps every charge, so all of them are summed), and the whole list
    // written as a spreadsheet file.
    QList<double> totalsMs;
    QList<double> csvMs;
    qint64 csvBytes = 0;
    qint64 takings = 0;
    {
        QTemporaryDir csvDir;
        for (int i = 0; i < runs; ++i) {
            TransactionList list = all;
            implementGetFilteredPaymentsForValue(std::nullopt, 0.0, list);
            QElapsedTimer timer;
            timer.start();
            const PaymentTotals approved = PaymentTotals::ofStatus(list, "approved");
            const PaymentTotals pending = PaymentTotals::ofStatus(list, "pending");
            totalsMs << double(timer.nsecsElapsed()) / 1e6;
            takings = approved.centavos + pending.centavos;
            timer.restart();
            const QByteArray csv = PaymentsSpreadsheet::csv(all);
            PaymentsSpreadsheet::save(csvDir.filePath(QStringLiteral("pagamentos.csv")), csv);
            csvMs << double(timer.nsecsElapsed()) / 1e6;
            csvBytes = csv.size();
        }
        FilterController::cleanFilters();
    }
    std::fprintf(stderr, "takings of %d charges: %lld centavos; spreadsheet %lld bytes\n", int(all.size()), takings,
                 csvBytes);
    // Floor of the filter: a plain loop over the same items that reads the same two fields
    // (Qt's own ISO date reader) and counts what the filter keeps.
    QList<double> loopMs;
    qsizetype kept = 0;
    for (int i = 0; i < runs; ++i) {
        const qint64 from = QDateTime::currentDateTime().addDays(-90).toMSecsSinceEpoch();
        const qint64 to = QDateTime::currentDateTime().toMSecsSinceEpoch();
        QElapsedTimer timer;
        timer.start();
        kept = 0;
        for (const TransactionItem &item : std::as_const(all)) {
            const double price = item.price();
            const qint64 at =
                QDateTime::fromString(item.createdAtText().value_or(QString()), Qt::ISODateWithMs).toMSecsSinceEpoch();
            kept += price >= 20.0 && price <= 150.0 && at >= from && at <= to;
        }
        loopMs << double(timer.nsecsElapsed()) / 1e6;
    }
    // The history's dates read as on its arrival (each once, by the app's own reader), next to
    // Qt's ISO reader over the same texts: the hand reader stays only while it is the faster.
    QStringList dateTexts;
    for (const TransactionItem &item : std::as_const(all))
        dateTexts << item.createdAtText().value_or(QString());
    QList<double> datesMs;
    QList<double> datesQtMs;
    qint64 disagreement = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        IsoInstants instants;
        for (const QString &text : std::as_const(dateTexts))
            disagreement += instants.msecsSinceEpoch(text);
        datesMs << double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        for (const QString &text : std::as_const(dateTexts))
            disagreement -= QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        datesQtMs << double(timer.nsecsElapsed()) / 1e6;
    }
    if (disagreement != 0)
        std::fprintf(stderr, "the two date readers disagree on this history\n");
    std::fprintf(stderr, "platform %s, %d charges, plain loop kept %lld\n", qPrintable(QGuiApplication::platformName()),
                 int(all.size()), qint64(kept));
    bench::report("history_rows_ms", double(watcher.at));
    bench::report("history_base_rss_mb", baseMb);
    for (double ms : scrollMs)
        bench::report("scroll_frame_ms", ms);
    bench::report("scroll_end_ms", endMs);
    bench::report("history_fetch_ms", median(fetchMs));
    bench::report("history_peak_rss_mb", peakMb);
    bench::report("history_held_rss_mb", heldMb);
    bench::report("signin_request_ms", median(signInMs));
    for (double ms : filterMs)
        bench::report("filter_ms", ms);
    for (double ms : loopMs)
        bench::report("filter_floor_ms", ms);
    for (double ms : totalsMs)
        bench::report("totals_ms", ms);
    for (double ms : csvMs)
        bench::report("csv_ms", ms);
    bench::report("csv_kb", double(csvBytes) / 1024);
    for (double ms : datesMs)
        bench::report("dates_ms", ms);
    for (double ms : datesQtMs)
        bench::report("dates_qt_ms", ms);
    return 0;
}
