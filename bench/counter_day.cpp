// A day at the counter, fast-forwarded: the real app, offscreen, against its embedded sandbox
// payment server, signed in as PADARIA123, through 500 charges (value form, automatic checks,
// paid at the sandbox, "Pagamento confirmado!", OK), 200 openings of the history screen and 50
// print previews of a charge's receipt. The payment panel's redraws come in quick bursts and
// its clock is the redraws' own (a sixtieth of a second each), the way the tests step them, so
// the two minutes of a charge pass in a fraction of a second; nothing else is changed.
//
// Resident memory (VmRSS) and the heap in use (glibc's count of allocated bytes) are sampled
// after every operation; a table shows every 50th, then the growth per operation once warm
// (after the first 20 operations of each kind) and the largest single step once warm. Last,
// the sandbox's own share: the bytes one stored charge takes in a store of its own.
// Usage: tarvo-bench-counter-day [charges 500] [history openings 200] [previews 50]
#include "BenchReport.h"

#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "navigation/DialogOverlay.h"
#include "navigation/FlowRunner.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "sandbox/SandboxStore.h"
#include "screens/history/PaymentHistoryPage.h"
#include "screens/history/PaymentsHistoryPage.h"
#include "screens/home/HomePage.h"
#include "screens/payment/NewPaymentPage.h"
#include "screens/payment/PaymentConfirmVerification.h"
#include "screens/payment/PaymentConfirmed.h"
#include "screens/payment/PaymentForm.h"
#include "screens/payment/PaymentPage.h"
#include "screens/payment/ReceiptPrintButton.h"
#include "server/ServerSettings.h"
#include "ui/page/FutureBuilderRespost.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonBase.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QCoroTimer>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int WarmUp = 20;
constexpr int SampleEvery = 50;
constexpr int StepTimeoutMs = 30'000;
// Redraws per burst, and the pause between bursts: 18 redraws (0.3 s of the panel's time) a
// millisecond, about 300 times faster than the operator's clock.
constexpr int TicksPerBurst = 18;
constexpr int BurstEveryMs = 1;
constexpr qint64 TickMs = 1000 / 60;

long heapInUseKb()
{
    return long(mallinfo2().uordblks / 1024);
}

// The bytes in use in glibc's main arena, the one of the interface thread (the app's own
// objects); the embedded sandbox, on a thread of its own, allocates from another arena.
long mainArenaInUseKb()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&text, &size);
    if (!stream)
        return -1;
    malloc_info(0, stream);
    std::fclose(stream);
    const QByteArray xml(text, qsizetype(size));
    std::free(text);
    const qsizetype start = xml.indexOf("<heap nr=\"0\">");
    const qsizetype end = xml.indexOf("</heap>", start);
    if (start < 0 || end < 0)
        return -1;
    const QByteArray heap = xml.mid(start, end - start);
    const auto sizeOf = [&heap](const char *tag) {
        const qsizetype at = heap.indexOf(tag);
        if (at < 0)
            return 0LL;
        const qsizetype from = heap.indexOf("size=\"", at) + 6;
        return heap.mid(from, heap.indexOf('"', from) - from).toLongLong();
    };
    const long long inUse =
        sizeOf("<system type=\"current\"") - sizeOf("<total type=\"fast\"") - sizeOf("<total type=\"rest\"");
    return long(inUse / 1024);
}

// The panel's redraws, quickly: a burst of them at every turn of a short timer, each moving the
// panel's clock on by a sixtieth of a second.
class FastTicks final : public TickSource {
public:
    explicit FastTicks(std::shared_ptr<qint64> now)
        : m_now(std::move(now))
    {
        m_timer.setInterval(BurstEveryMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const QPointer<FastTicks> alive(this);
            for (int i = 0; i < TicksPerBurst && alive && m_timer.isActive(); ++i) {
                *m_now += TickMs;
                Q_EMIT tick();
            }
        });
    }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    [[nodiscard]] bool isActive() const override { return m_timer.isActive(); }

private:
    std::shared_ptr<qint64> m_now;
    QTimer m_timer;
};

struct Sample {
    int operation = 0;
    QString kind;
    long rssKb = 0;
    long heapKb = 0;
    long mainArenaKb = 0;
    int objects = 0; // the window's descendants
    int widgets = 0; // every widget of the application
};

class CounterDay {
public:
    CounterDay(MyApp &root, int charges, int openings, int previews)
        : m_root(root)
        , m_charges(charges)
        , m_openings(openings)
        , m_previews(previews)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(ServerSettings::current().extraCaCertificates);
        m_tls = tls;
    }

    QCoro::Task<> run()
    {
        co_await signIn();
        record(QStringLiteral("signed in"));
        co_await openMenu("menuPayments");
        for (int i = 0; i < m_charges; ++i) {
            co_await charge(i);
            record(QStringLiteral("charge"));
        }
        for (int i = 0; i < m_openings; ++i) {
            co_await openHistory();
            record(QStringLiteral("history"));
        }
        co_await openMenu("menuPayments");
        co_await createCharge(1234);
        for (int i = 0; i < m_previews; ++i) {
            co_await preview();
            record(QStringLiteral("preview"));
        }
        co_await leaveCharge();
    }

    [[nodiscard]] const std::vector<Sample> &samples() const { return m_samples; }

private:
    QWidget *window() const { return m_root.window(); }
    template <typename T> T *find(const char *name) const
    {
        return window()->findChild<T *>(QString::fromLatin1(name));
    }

    // Polls on the event loop (so whatever is deleted later is deleted) until `ready` holds.
    static QCoro::Task<> until(std::function<bool()> ready, const char *what)
    {
        QElapsedTimer clock;
        clock.start();
        while (!ready()) {
            if (clock.elapsed() > StepTimeoutMs)
                throw std::runtime_error(std::string("timed out waiting for ") + what);
            co_await QCoro::sleepFor(1ms);
        }
    }

    void record(const QString &kind)
    {
        m_samples.push_back({int(m_samples.size()), kind, bench::residentKb(), heapInUseKb(), mainArenaInUseKb(),
                             int(window()->findChildren<QObject *>().size()), int(QApplication::allWidgets().size())});
    }

    QCoro::Task<> signIn()
    {
        co_await until([this] { return m_root.navigator().currentRoute() == RouteNames::login; }, "the login screen");
        auto *field = find<AuthTextField>("accessCodeField");
        co_await until([&] { return field && field->lineEdit()->isVisible(); }, "the access code field");
        QTest::keyClicks(field->lineEdit(), QStringLiteral("PADARIA123"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        co_await until([this] { return m_root.navigator().currentRoute() == RouteNames::home; }, "the home screen");
        co_await until([this] { return m_root.navigator().dialogCount() == 0; }, "the sign-in dialogs to close");
    }

    HomePage *home() const { return qobject_cast<HomePage *>(m_root.navigator().currentPage()); }

    QCoro::Task<> openMenu(const char *name)
    {
        co_await until([this] { return home() != nullptr; }, "the home screen");
        QWidget *entry = home()->findChild<QWidget *>(QString::fromLatin1(name));
        if (!entry)
            throw std::runtime_error(std::string("no menu entry ") + name);
        QTest::mouseClick(entry, Qt::LeftButton);
        co_await QCoro::sleepFor(0ms);
    }

    NewPaymentPage *paymentsPage() const
    {
        return home() ? qobject_cast<NewPaymentPage *>(home()->currentPage()) : nullptr;
    }

    // From the start view to a charge on screen with its QR code.
    QCoro::Task<> createCharge(int centavos)
    {
        co_await until([this] { return paymentsPage() && paymentsPage()->newPaymentButton(); }, "the start view");
        QTest::mouseClick(paymentsPage()->newPaymentButton(), Qt::LeftButton);
        PaymentForm *form = nullptr;
        co_await until(
            [&] {
                DialogOverlay *top = m_root.navigator().topDialog();
                form = top ? top->findChild<PaymentForm *>(QStringLiteral("paymentForm")) : nullptr;
                return form != nullptr;
            },
            "the value form");
        QLineEdit *edit = form->valueField()->lineEdit();
        QTest::keyClicks(edit, QString::number(centavos));
        QTest::keyClick(edit, Qt::Key_Return);
        co_await until(
            [this] {
                PaymentPage *view = paymentsPage() ? paymentsPage()->paymentView() : nullptr;
                return view && view->result()->view() == FutureBuilderRespost::View::Child && view->payment()->id;
            },
            "the charge's QR code");
    }

    QCoro::Task<> pay(qint64 id)
    {
        QNetworkRequest request(QUrl(
            QStringLiteral("https://%1/sandbox/pay?payment_id=%2").arg(ServerSettings::current().address).arg(id)));
        request.setSslConfiguration(m_tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArray()));
        co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(StepTimeoutMs));
        if (reply->error() != QNetworkReply::NoError)
            throw std::runtime_error("the sandbox did not mark the charge paid: " + reply->errorString().toStdString());
    }

    QCoro::Task<> charge(int i)
    {
        co_await createCharge(100 + i % 9900);
        PaymentPage *view = paymentsPage()->paymentView();
        const qint64 id = *view->payment()->id;
        // The automatic checks run and find it unpaid; then the payer pays.
        int checks = 0;
        QPointer<PaymentConfirmVerification> panel = view->verification();
        if (panel)
            QObject::connect(panel, &PaymentConfirmVerification::automaticCheckStarted, panel, [&checks] { ++checks; });
        co_await until([&] { return !panel || checks >= 2; }, "two automatic checks");
        co_await pay(id);
        co_await until([this] { return find<PaymentConfirmed>("paymentConfirmed") != nullptr; },
                       "\"Pagamento confirmado!\"");
        auto *ok = find<QWidget>("confirmedOkButton");
        co_await until([&] { return ok->isVisible(); }, "the OK button");
        QTest::mouseClick(ok, Qt::LeftButton);
        co_await until([this] { return paymentsPage() && paymentsPage()->newPaymentButton(); }, "the start view again");
    }

    QCoro::Task<> openHistory()
    {
        co_await openMenu("menuHistory");
        co_await until(
            [this] {
                auto *page = home() ? qobject_cast<PaymentHistoryPage *>(home()->currentPage()) : nullptr;
                return page && page->history() &&
                       page->history()->result()->view() == FutureBuilderRespost::View::Child &&
                       !page->history()->allTransactions().isEmpty();
            },
            "the history's rows");
        co_await QCoro::sleepFor(0ms); // painted
        co_await openMenu("menuPayments");
        co_await until([this] { return paymentsPage() != nullptr; }, "the payments page");
    }

    QCoro::Task<> preview()
    {
        PaymentPage *view = paymentsPage()->paymentView();
        QTest::mouseClick(view->printButton(), Qt::LeftButton);
        QPointer<QDialog> dialog;
        co_await until(
            [&] {
                dialog = window()->findChild<QDialog *>(QStringLiteral("printPreviewDialog"));
                return dialog && dialog->isVisible() && m_root.navigator().dialogCount() == 0;
            },
            "the print preview");
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("closePreviewButton"));
        QTest::mouseClick(close, Qt::LeftButton);
        co_await until([&] { return dialog.isNull(); }, "the print preview to go");
    }

    QCoro::Task<> leaveCharge()
    {
        co_await openMenu("menuProfile");
        co_await QCoro::sleepFor(10ms);
    }

    MyApp &m_root;
    int m_charges;
    int m_openings;
    int m_previews;
    QSslConfiguration m_tls;
    QNetworkAccessManager m_network;
    std::vector<Sample> m_samples;
};

struct Growth {
    double kbPerOp = 0;
    double heapKbPerOp = 0;
    double mainArenaKbPerOp = 0;
    long largestStepKb = 0;
    int largestStepAt = 0;
    int warmOps = 0;
};

// The growth per operation of one kind once the first WarmUp of them are done, and the
// largest single step among those.
Growth growthOf(const std::vector<Sample> &samples, const QString &kind)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i].kind == kind)
            at.push_back(i);
    Growth g;
    if (at.size() <= size_t(WarmUp))
        return g;
    const Sample &from = samples[at[WarmUp - 1]];
    const Sample &to = samples[at.back()];
    g.warmOps = int(at.size()) - WarmUp;
    g.kbPerOp = double(to.rssKb - from.rssKb) / g.warmOps;
    g.heapKbPerOp = double(to.heapKb - from.heapKb) / g.warmOps;
    g.mainArenaKbPerOp = double(to.mainArenaKb - from.mainArenaKb) / g.warmOps;
    for (size_t k = WarmUp; k < at.size(); ++k) {
        const long step = samples[at[k]].rssKb - samples[at[k] - 1].rssKb;
        if (step > g.largestStepKb) {
            g.largestStepKb = step;
            g.largestStepAt = samples[at[k]].operation;
        }
    }
    return g;
}

void printTable(const std::vector<Sample> &samples)
{
    std::printf(
        "| operation | kind | RSS (kB) | RSS growth per op over the window (kB) | heap in use (kB) | heap growth "
        "per op (kB) | of it the interface thread's (kB per op) | objects under the window | widgets |\n"
        "|---:|---|---:|---:|---:|---:|---:|---:|---:|\n");
    const Sample *previous = nullptr;
    int ofKind = 0;
    for (const Sample &s : samples) {
        ofKind = &s != &samples.front() && s.kind == (&s - 1)->kind ? ofKind + 1 : 1;
        const bool kindEnds = &s == &samples.back() || (&s + 1)->kind != s.kind;
        // Every 50th, the last of each kind, and the one that ends each kind's warm-up.
        if (s.operation != 0 && s.operation % SampleEvery != 0 && !kindEnds && ofKind != WarmUp)
            continue;
        if (previous && s.operation > previous->operation) {
            const double ops = s.operation - previous->operation;
            std::printf("| %d | %s | %ld | %+.1f | %ld | %+.1f | %+.1f | %d | %d |\n", s.operation, qPrintable(s.kind),
                        s.rssKb, (s.rssKb - previous->rssKb) / ops, s.heapKb, (s.heapKb - previous->heapKb) / ops,
                        (s.mainArenaKb - previous->mainArenaKb) / ops, s.objects, s.widgets);
        } else {
            std::printf("| %d | %s | %ld | — | %ld | — | — | %d | %d |\n", s.operation, qPrintable(s.kind), s.rssKb,
                        s.heapKb, s.objects, s.widgets);
        }
        previous = &s;
    }
}

// The bytes one charge takes in the sandbox's store, measured in a store of its own: as the
// counter leaves it (created, its creation answer with its QR picture given, checked, paid),
// and what its history item adds once the history is asked for.
struct StoreShare {
    double chargeBytes = 0;
    double historyItemBytes = 0;
};

StoreShare sandboxShare(int charges)
{
    sandbox::SandboxStore store;
    store.setBaseUrl(QUrl(QStringLiteral("https://127.0.0.1:1")));
    sandbox::PointOfSale pos;
    pos.accessCode = QStringLiteral("LOJA");
    pos.name = QStringLiteral("Loja");
    pos.pixKey = QStringLiteral("chave@loja.com.br");
    pos.city = QStringLiteral("Recife");
    store.addPointOfSale(pos);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    store.pointOfSaleJsonText(pos.accessCode, now);
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < charges; ++i) {
        const auto made = store.createCharge(pos.accessCode, 100 + i, now);
        store.creationJson(made.id);
        store.isPaid(made.id, now);
        store.markPaid(made.id);
        store.isPaid(made.id, now);
    }
    const size_t made = mallinfo2().uordblks;
    store.pointOfSaleJsonText(pos.accessCode, now);
    const size_t listed = mallinfo2().uordblks;
    return {double(made - before) / charges, double(listed - made) / charges};
}

QCoro::Task<> runDay(CounterDay *day)
{
    co_await day->run();
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    const int charges = argc > 1 ? std::max(WarmUp + 1, atoi(argv[1])) : 500;
    const int openings = argc > 2 ? std::max(WarmUp + 1, atoi(argv[2])) : 200;
    const int previews = argc > 3 ? std::max(WarmUp + 1, atoi(argv[3])) : 50;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of its own, empty at every run: the operator's stay untouched, and the day
    // starts at the login screen.
    QTemporaryDir settings;
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", settings.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", settings.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", settings.filePath(QStringLiteral("cache")).toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath(QStringLiteral("settings")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.filePath(QStringLiteral("settings")));
    setupSingletonClasses();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    PaymentConfirmVerification::setTimingFactory([] {
        auto now = std::make_shared<qint64>(0);
        return PaymentConfirmVerification::Timing{std::make_unique<FastTicks>(now), [now] { return *now; }};
    });

    MyApp root;
    if (ServerSettings::current().address.isEmpty()) {
        std::fprintf(stderr, "the app started no embedded sandbox\n");
        return 1;
    }
    root.start();
    CounterDay day(root, charges, openings, previews);
    int status = 0;
    const qint64 startedNs = bench::monotonicNs();
    runDetached(runDay(&day), [&status](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "counter day: %s\n", e.what());
        }
        status = 1;
        QCoreApplication::quit();
    });
    app.exec();
    if (status != 0) {
        settings.remove();
        std::_Exit(status);
    }
    const double seconds = double(bench::monotonicNs() - startedNs) / 1e9;

    const std::vector<Sample> &samples = day.samples();
    printTable(samples);
    const Growth c = growthOf(samples, QStringLiteral("charge"));
    const Growth h = growthOf(samples, QStringLiteral("history"));
    const Growth p = growthOf(samples, QStringLiteral("preview"));
    long largest = 0;
    int largestAt = 0;
    for (const Growth &g : {c, h, p})
        if (g.largestStepKb > largest) {
            largest = g.largestStepKb;
            largestAt = g.largestStepAt;
        }
    const StoreShare store = sandboxShare(charges);
    std::printf("\n%d charges, %d history openings, %d previews in %.1f s\n", charges, openings, previews, seconds);
    std::printf("KB per charge after %d: %.2f of RSS; heap in use %+.2f, the interface thread's %+.2f (the rest is "
                "the sandbox's and the network threads'); the sandbox's store alone, measured apart: %.2f\n",
                WarmUp, c.kbPerOp, c.heapKbPerOp, c.mainArenaKbPerOp, store.chargeBytes / 1024);
    std::printf("the sandbox's store, once the history is first asked for: +%.2f kB per charge listed\n",
                store.historyItemBytes / 1024);
    std::printf("KB per history opening after %d: %.2f of RSS; heap in use %+.2f, the interface thread's %+.2f\n",
                WarmUp, h.kbPerOp, h.heapKbPerOp, h.mainArenaKbPerOp);
    std::printf("KB per print preview after %d: %.2f of RSS; heap in use %+.2f, the interface thread's %+.2f\n", WarmUp,
                p.kbPerOp, p.heapKbPerOp, p.mainArenaKbPerOp);
    std::printf("largest single step once warm: %ld kB (operation %d)\n", largest, largestAt);
    bench::report("counter_charge_kb", c.kbPerOp);
    bench::report("counter_charge_heap_kb", c.heapKbPerOp);
    bench::report("counter_charge_ui_heap_kb", c.mainArenaKbPerOp);
    bench::report("counter_sandbox_charge_kb", store.chargeBytes / 1024);
    bench::report("counter_sandbox_item_kb", store.historyItemBytes / 1024);
    bench::report("counter_history_kb", h.kbPerOp);
    bench::report("counter_history_heap_kb", h.heapKbPerOp);
    bench::report("counter_history_ui_heap_kb", h.mainArenaKbPerOp);
    bench::report("counter_preview_kb", p.kbPerOp);
    bench::report("counter_preview_heap_kb", p.heapKbPerOp);
    bench::report("counter_preview_ui_heap_kb", p.mainArenaKbPerOp);
    bench::report("counter_largest_step_kb", double(largest));
    std::fflush(stdout);
    // The window and the sandbox go with the process, as at the end of a day.
    settings.remove();
    std::_Exit(0);
}
