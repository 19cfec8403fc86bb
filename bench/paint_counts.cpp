// How many times the page that comes is drawn: once, laid out for good. A page shown before
// its layout ran was drawn half laid out, again laid out, and again when the page or dialog
// that went was deleted. Usage: tarvo-bench-paints
//
// Each figure is the number of paints of the coming page from the step until a quiet
// while after it. How many frames a machine draws depends on its load, so the tests check
// instead that every paint shows the page laid out for good; these counts are watched here.
#include "model/User.h"
#include "navigation/Navigator.h"
#include "sandbox/SandboxServer.h"
#include "screens/home/HomePage.h"
#include "screens/home/ProfilePage.h"
#include "screens/payment/NewPaymentPage.h"
#include "screens/payment/PaymentForm.h"
#include "screens/payment/PaymentPage.h"
#include "server/ServerSettings.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AuthTextField.h"

#include "BenchReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {
// Long enough for every repaint a step brings, on any machine this runs on.
constexpr int quietMs = 600;

void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the paints of the widgets `counts` accepts; with `wholeOnly`, only those of the
// whole widget (a waiting animation repaints its own corner).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::function<bool(QWidget *)> counts, bool wholeOnly = false)
        : m_counts(std::move(counts))
        , m_wholeOnly(wholeOnly)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && m_counts(widget))
                paints += !m_wholeOnly || static_cast<QPaintEvent *>(event)->rect() == widget->rect() ? 1 : 0;
        return false;
    }

private:
    std::function<bool(QWidget *)> m_counts;
    bool m_wholeOnly;
};

// A window with a navigator over it, as the application sets itself up.
struct Host {
    explicit Host(QSize size)
    {
        window.resize(size);
        navigator = new Navigator(&window, &user, &window);
    }
    void setPage(QWidget *page)
    {
        navigator->setRoutes({RouteDefinition{
            QStringLiteral("/bench-%1").arg(++pages), [page](const RouteContext &) { return page; }, {}, {}}});
        navigator->offAllNamed(QStringLiteral("/bench-%1").arg(pages));
    }
    User user;
    QWidget window;
    Navigator *navigator;
    int pages = 0;
};

// A page of nested layouts, as the screens are built.
RouteDefinition nestedRoute(const QString &name)
{
    return RouteDefinition{name,
                           [name](const RouteContext &) {
                               auto *top = new QWidget;
                               top->setObjectName(name);
                               QWidget *parent = top;
                               for (int level = 0; level < 5; ++level) {
                                   auto *child = new QWidget;
                                   (new QVBoxLayout(parent))->addWidget(child);
                                   parent = child;
                               }
                               (new QVBoxLayout(parent))->addWidget(new QLabel(name));
                               return top;
                           },
                           {},
                           {}};
}

void routes()
{
    Host host(QSize(800, 600));
    host.navigator->setRoutes({nestedRoute(QStringLiteral("/x")), nestedRoute(QStringLiteral("/y"))});
    host.navigator->offAllNamed(QStringLiteral("/x"));
    host.window.show();
    waitFor(quietMs);
    const QList<std::tuple<const char *, QString, std::function<void()>>> steps{
        {"paints_route_replace", QStringLiteral("/y"), [&] { host.navigator->offAllNamed(QStringLiteral("/y")); }},
        {"paints_route_push", QStringLiteral("/x"), [&] { host.navigator->toNamed(QStringLiteral("/x")); }},
        {"paints_route_back", QStringLiteral("/y"), [&] { host.navigator->back(); }},
    };
    for (const auto &[figure, coming, step] : steps) {
        PaintCounter counter([name = coming](QWidget *w) { return w->objectName() == name; });
        step();
        waitFor(quietMs);
        std::printf("%s: %d\n", figure, counter.paints);
        bench::report(figure, counter.paints);
    }
}

void homeEntry()
{
    Host host(QSize(800, 600));
    host.user.setUserData(QStringLiteral("CODE"), QJsonObject{{QStringLiteral("point_of_sales_name"), "Loja"},
                                                              {QStringLiteral("fantasy_name"), "Loja"}});
    auto *home = new HomePage;
    host.setPage(home);
    host.window.show();
    waitFor(quietMs);
    QTest::mouseClick(home->findChild<QAbstractButton *>(QStringLiteral("menuHistory")), Qt::LeftButton);
    waitFor(quietMs);
    PaintCounter counter([](QWidget *w) { return qobject_cast<ProfilePage *>(w) != nullptr; });
    QTest::mouseClick(home->findChild<QAbstractButton *>(QStringLiteral("menuProfile")), Qt::LeftButton);
    waitFor(quietMs);
    std::printf("paints_home_entry: %d\n", counter.paints);
    bench::report("paints_home_entry", counter.paints);
}

bool waitingView()
{
    sandbox::SandboxServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the sandbox payment server did not start\n");
        return false;
    }
    ServerSettings::setCurrent({server.address(), {server.certificate()}});
    // The charge takes its time, so that the waiting view stays in place while it is counted.
    sandbox::ScriptedAnswer slow;
    slow.body = R"({"payment_id":78,"qr_code_base64":""})";
    slow.delayMs = 3 * quietMs;
    server.scriptNext(QStringLiteral("/api/pix-app"), slow);

    Host host(QSize(1280, 800));
    host.user.accessCode = QStringLiteral("PADARIA123");
    auto *page = new NewPaymentPage;
    host.setPage(page);
    host.window.show();
    page->openForm(QStringLiteral("7"));
    waitFor(quietMs); // the form's entry animation
    PaintCounter counter([](QWidget *w) { return qobject_cast<PaymentPage *>(w) != nullptr; }, true);
    auto *form = host.navigator->topDialog()->findChild<PaymentForm *>(QStringLiteral("paymentForm"));
    QTest::keyClick(form->valueField()->lineEdit(), Qt::Key_Return);
    waitFor(quietMs);
    std::printf("paints_waiting_view: %d\n", counter.paints);
    bench::report("paints_waiting_view", counter.paints);
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    registerApplicationFonts();
    routes();
    homeEntry();
    return waitingView() ? 0 : 1;
}
