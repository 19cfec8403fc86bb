// From Enter in the value form to the charge's QR code painted, against one TLS request with
// Qt to the same server, alternated in the same run.
// Usage: tarvo-bench-charge [runs, default 7] [server CA-FILE]
// Without a server an embedded sandbox is started on its own thread.
#include "BenchReport.h"

#include "model/User.h"
#include "navigation/Navigator.h"
#include "sandbox/SandboxServer.h"
#include "screens/payment/NewPaymentPage.h"
#include "screens/payment/QrCodeImage.h"
#include "server/ServerSettings.h"
#include "ui/theme/AppFonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
// Quits its loop after the first paint of a QR code that shows a picture.
class QrPainted : public QObject {
public:
    QEventLoop *loop = nullptr;
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen)
            if (auto *qr = qobject_cast<QrCodeImage *>(watched); qr && qr->state() == QrCodeImage::State::Shown) {
                seen = true;
                QTimer::singleShot(0, loop, &QEventLoop::quit);
            }
        return false;
    }
};

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    registerApplicationFonts();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::unique_ptr<sandbox::SandboxHost> server;
    if (argc > 3) {
        ServerSettings::setCurrent(
            {QString::fromLocal8Bit(argv[2]), QSslCertificate::fromPath(QString::fromLocal8Bit(argv[3]))});
    } else {
        server = std::make_unique<sandbox::SandboxHost>();
        if (!server->start())
            return 1;
        ServerSettings::setCurrent({server->address(), {server->certificate()}});
    }
    const ServerSettings settings = ServerSettings::current();

    QWidget window;
    window.resize(1280, 800);
    User user;
    user.accessCode = QStringLiteral("PADARIA123");
    Navigator navigator(&window, &user);
    window.show();

    for (int run = 0; run < runs; ++run) {
        // The app: a fresh start view, the form with a value typed, then Enter.
        auto *page = new NewPaymentPage;
        navigator.setRoutes(
            {RouteDefinition{QStringLiteral("/bench"), [page](const RouteContext &) { return page; }, {}, {}}});
        navigator.offAllNamed(QStringLiteral("/bench"));
        settle(300);
        page->openForm(QStringLiteral("1250"));
        settle(300);
        auto *field = window.findChild<QLineEdit *>();
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : field;
        if (!target) {
            std::fprintf(stderr, "no value field\n");
            return 1;
        }
        QEventLoop loop;
        QrPainted watcher;
        watcher.loop = &loop;
        app.installEventFilter(&watcher);
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        app.removeEventFilter(&watcher);
        if (!watcher.seen) {
            std::fprintf(stderr, "no QR code was painted\n");
            return 1;
        }
        bench::report("charge_ms", double(timer.nsecsElapsed()) / 1e6);

        // The floor: the same request, bare, on a new connection as the app makes it.
        QNetworkAccessManager manager;
        QUrl url(QStringLiteral("https://%1/api/pix-app?value=1250&access_code=PADARIA123").arg(settings.address));
        QNetworkRequest request(url);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(settings.extraCaCertificates);
        request.setSslConfiguration(tls);
        timer.restart();
        QNetworkReply *reply = manager.sendCustomRequest(request, "POST");
        QEventLoop wait;
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec();
        const QByteArray body = reply->readAll();
        bench::report("charge_floor_ms", double(timer.nsecsElapsed()) / 1e6);
        if (reply->error() != QNetworkReply::NoError || body.isEmpty())
            std::fprintf(stderr, "bare request failed: %s\n", qPrintable(reply->errorString()));
        delete reply;
    }
    return 0;
}
