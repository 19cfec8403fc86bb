// A large history: the time from the start of the fetch to the first painted rows, and the
// time of one value and date filter over the whole list next to its floor, a plain loop over
// the same items. The floor of the first figure, QJsonDocument::fromJson of the same answer
// bytes, is tarvo-bench-history-floor: a program of its own, reading the bytes this one
// saves to ANSWER-FILE.
// Usage: tarvo-bench-history [charges, default 10000] [filter runs, default 15]
//                            [server CA-FILE [ANSWER-FILE]]
// With a server (host:port of a standalone tarvo-sandbox --history N, trusted through
// CA-FILE) no embedded sandbox is started.
#include "model/User.h"
#include "navigation/Navigator.h"
#include "payments/FilterController.h"
#include "payments/PaymentHistory.h"
#include "platform/ServiceRegistry.h"
#include "sandbox/SandboxServer.h"
#include "screens/history/PaymentsHistoryPage.h"
#include "screens/history/PaymentsTab.h"
#include "server/ServerSettings.h"
#include "server/UserApi.h"
#include "ui/theme/AppFonts.h"

#include "BenchReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>

#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// A line of /proc/self/status ("VmRSS", "VmHWM") in MB; 0 where there is none.
double statusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key) && line.size() > qsizetype(std::strlen(key)) &&
            line.at(qsizetype(std::strlen(key))) == ':')
            return line.mid(qsizetype(std::strlen(key)) + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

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
    QString caFile;
    if (argc > 4) {
        caFile = QString::fromLocal8Bit(argv[4]);
        ServerSettings::setCurrent({QString::fromLocal8Bit(argv[3]), QSslCertificate::fromPath(caFile)});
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

    // The answer's bytes, fetched bare (this also lets the server draw what it draws on first use).
    const QUrl historyUrl(QStringLiteral("https://%1/api/get-point-of-sale?access_code=PADARIA123")
                              .arg(ServerSettings::current().address));
    QByteArray answerBytes;
    double bareMs = 0; // the bare transfer: one Qt TLS GET and readAll
    {
        QElapsedTimer bare;
        bare.start();
        QNetworkAccessManager manager;
        QNetworkRequest request(historyUrl);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(ServerSettings::current().extraCaCertificates);
        request.setSslConfiguration(tls);
        QNetworkReply *reply = manager.get(request);
        QEventLoop wait;
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec();
        answerBytes = reply->readAll();
        delete reply;
        bareMs = double(bare.nsecsElapsed()) / 1e6;
    }
    if (argc > 5) {
        QFile saved(QString::fromLocal8Bit(argv[5]));
        if (!saved.open(QIODevice::WriteOnly) || saved.write(answerBytes) != answerBytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", argv[5]);
            return 1;
        }
    }

    // The bare answer waits in a file while the screen fetches its own, so that the memory
    // figures are the screen's.
    QTemporaryFile answerFile;
    if (!answerFile.open() || answerFile.write(answerBytes) != answerBytes.size()) {
        std::fprintf(stderr, "cannot keep the answer's bytes\n");
        return 1;
    }
    answerBytes = QByteArray();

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
    resetPeak();
    clock.start();
    auto *page = new PaymentsHistoryPage;
    navigator.setRoutes(
        {RouteDefinition{QStringLiteral("/bench"), [page](const RouteContext &) { return page; }, {}, {}}});
    navigator.offAllNamed(QStringLiteral("/bench"));
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    app.removeEventFilter(&watcher);
    const double peakMb = statusMb("VmHWM");
    {
        // Held while the history is open, once what the fetch used has gone.
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    const double heldMb = statusMb("VmRSS");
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
    answerFile.seek(0);
    answerBytes = answerFile.readAll();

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
    // The same parse as the floor's, here in a process whose memory the fetches above have
    // already used: shown next to the floor, which is the first parse of a process of its own.
    QList<double> parseMs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QJsonDocument document = QJsonDocument::fromJson(answerBytes);
        parseMs << double(timer.nsecsElapsed()) / 1e6;
        if (document.object().value(QStringLiteral("transactions")).toArray().size() != all.size())
            std::fprintf(stderr, "the bare fetch saw another history\n");
    }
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
    std::fprintf(stderr, "platform %s, %d charges, %lld answer bytes, plain loop kept %lld\n",
                 qPrintable(QGuiApplication::platformName()), int(all.size()), qint64(answerBytes.size()),
                 qint64(kept));
    bench::report("history_rows_ms", double(watcher.at));
    bench::report("history_fetch_ms", median(fetchMs));
    bench::report("history_bare_transfer_ms", bareMs);
    bench::report("history_peak_rss_mb", peakMb);
    bench::report("history_held_rss_mb", heldMb);
    bench::report("signin_request_ms", median(signInMs));
    bench::report("history_floor_warm_ms", median(parseMs));
    for (double ms : filterMs)
        bench::report("filter_ms", ms);
    for (double ms : loopMs)
        bench::report("filter_floor_ms", ms);
    return 0;
}
