// Saves every route of the app as PNG files at 800x600 and 1280x800, rendered offscreen,
// so the screens can be looked at without a display, and the dialogs over them. Run with
// QT_SCALE_FACTOR set, the files are named after the scale ("@1.5x") and hold the device
// pixels of that scale.
#include "app/GetPagesRoute.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "platform/PictureCameraView.h"
#include "platform/TcpConnectivityProbe.h"
#include "sandbox/SandboxServer.h"
#include "screens/home/HomePage.h"
#include "screens/home/SidebarX.h"
#include "screens/home/SidebarXController.h"
#include "screens/history/PaymentHistoryPage.h"
#include "screens/history/PaymentsHistoryPage.h"
#include "screens/history/PaymentsTab.h"
#include "screens/history/TransactionListModel.h"
#include "screens/login/AuthCode.h"
#include "ui/components/CustomTabBar.h"
#include "screens/payment/NewPaymentPage.h"
#include "screens/payment/PaymentPage.h"
#include "screens/payment/QrCodeImage.h"
#include "ui/components/FutureBuilderRespost.h"
#include "server/ServerSettings.h"
#include "ui/components/CustomNetworkImage.h"
#include "ui/dialogs/Dialogs.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {
// Runs the event loop until `done` holds or `ms` have passed (pictures arriving, animations).
void settle(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

int main(int argc, char *argv[])
{
    setupSingletonClasses();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);

    // The probe has nowhere to go: the flow ends on the no-connection screen, never elsewhere.
    PlatformServices services;
    services.connectivityProbe = std::make_unique<TcpConnectivityProbe>(QList<ProbeEndpoint>{});
    // The camera films a phone showing an access code; nothing is read, so the scan screen stays.
    auto camera = std::make_unique<PictureCameraView>();
    camera->setDecoding(false);
    camera->showPicture(PictureCameraView::qrPicture("PADARIA123"));
    services.cameraView = std::move(camera);
    MyApp root(std::move(services));
    root.start();
    root.user().appVersion = QString::fromLatin1(BuildSettings::appVersion);

    // A demo point of sale for the signed-in screens, its logo served by a local sandbox.
    sandbox::SandboxServer server;
    QString logoUrl;
    if (server.start()) {
        ServerSettings::setCurrent({server.address(), {server.certificate()}});
        CustomNetworkImage::setExtraCaCertificates({server.certificate()});
        logoUrl = server.baseUrl().toString() + QStringLiteral("/static/logo-padaria.png");
    }
    root.user().setUserData(QStringLiteral("demo"),
                            QJsonObject{{QStringLiteral("point_of_sales_name"), QStringLiteral("padaria Pão Dourado")},
                                        {QStringLiteral("fantasy_name"), QStringLiteral("pão Dourado")},
                                        {QStringLiteral("customer_logo"), logoUrl}});
    auto logoLoaded = [&root] {
        auto *image = root.window()->findChild<CustomNetworkImage *>(QStringLiteral("userLogo"));
        return !image || image->state() != CustomNetworkImage::State::Loading;
    };

    const QList<QSize> sizes{{800, 600}, {1280, 800}};
    const qreal scale = root.window()->devicePixelRatioF();
    const QString scaleSuffix = qFuzzyCompare(scale, 1.0) ? QString() : QStringLiteral("@%1x").arg(scale);
    int saved = 0;
    for (const auto &route : GetPagesRoute::pages()) {
        for (const QSize &size : sizes) {
            root.window()->resize(size);
            QVariant argument;
            if (route.name == RouteNames::payment) {
                // A charge opened from the history that was not paid.
                Payment pending;
                pending.id = 1002;
                pending.value = QStringLiteral("R$\u00A045,90");
                pending.status = QStringLiteral("pending");
                argument = QVariant::fromValue(pending);
            }
            root.navigator().offAllNamed(route.name, argument);
            // The page left behind goes now, so a start-up flow still waiting in it stops
            // instead of navigating away from the page being shot.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Let layouts and first paints settle without letting the start-up flow move on.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (root.navigator().currentRoute() != route.name)
                root.navigator().offAllNamed(route.name, argument);
            if (route.name == RouteNames::home)
                settle(logoLoaded, 3000);
            if (route.name == RouteNames::qrScan)
                settle([] { return false; }, 500); // the first frames and the buttons' answers
            QString name = route.name.mid(1);
            auto shoot = [&](const QString &shot) {
                const QString file = QStringLiteral("%1/%2-%3x%4%5.png")
                                         .arg(outDir, shot)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(scaleSuffix);
                if (root.window()->grab().save(file))
                    ++saved;
            };
            shoot(name);
            QWidget *page = root.navigator().currentPage();
            if (auto *home = qobject_cast<HomePage *>(page)) {
                // The side menu collapsed to its icons.
                home->controller()->setExtended(false);
                settle([home] { return !home->sidebar()->isAnimating(); }, 2000);
                shoot(name + QStringLiteral("-collapsed"));
            } else if (auto *form = page ? page->findChild<AuthCode *>() : nullptr) {
                // The form confirmed while empty.
                form->submit();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                shoot(name + QStringLiteral("-empty-field"));
            }
        }
    }

    // Taking a payment, inside the home screen: the start view, the form, the charge with its
    // QR code, and the charge found paid.
    root.user().accessCode = QStringLiteral("PADARIA123");
    for (const QSize &size : sizes) {
        root.window()->resize(size);
        root.navigator().offAllNamed(RouteNames::home);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *home = qobject_cast<HomePage *>(root.navigator().currentPage());
        if (!home)
            break;
        home->controller()->selectIndex(1);
        auto *payments = qobject_cast<NewPaymentPage *>(home->currentPage());
        if (!payments)
            break;
        settle([] { return false; }, 100);
        auto shoot = [&](const QString &shot) {
            const QString file = QStringLiteral("%1/%2-%3x%4%5.png")
                                     .arg(outDir, shot)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(scaleSuffix);
            if (root.window()->grab().save(file))
                ++saved;
        };
        shoot(QStringLiteral("payment-start"));
        payments->openForm(QStringLiteral("12550"));
        settle([] { return false; }, 100);
        shoot(QStringLiteral("payment-form"));
        root.navigator().back();
        payments->openForm(QStringLiteral("12550"));
        if (auto *edit = root.window()->findChild<QLineEdit *>(QStringLiteral("authFieldInput"))) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &enter);
        }
        settle(
            [payments] {
                return payments->paymentView() &&
                       payments->paymentView()->result()->view() != FutureBuilderRespost::View::Loading;
            },
            5000);
        settle([] { return false; }, 200);
        if (auto *view = payments->paymentView()) {
            if (auto *scroll = view->findChild<QScrollArea *>())
                scroll->verticalScrollBar()->setValue(0);
            shoot(QStringLiteral("payment-qr"));
            view->onPaymentFinished();
            // Until the check has been drawn.
            settle([] { return false; }, 2000);
            shoot(QStringLiteral("payment-confirmed"));
        }
    }

    // The history: both tabs, picking charges, the filters panel, and an empty history.
    for (const QSize &size : sizes) {
        auto shoot = [&](const QString &shot) {
            const QString file = QStringLiteral("%1/%2-%3x%4%5.png")
                                     .arg(outDir, shot)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(scaleSuffix);
            if (root.window()->grab().save(file))
                ++saved;
        };
        for (const QString &code : {QStringLiteral("PADARIA123"), QStringLiteral("MERCADO456")}) {
            root.user().accessCode = code;
            root.window()->resize(size);
            root.navigator().offAllNamed(RouteNames::home);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            auto *home = qobject_cast<HomePage *>(root.navigator().currentPage());
            if (!home)
                break;
            home->controller()->selectIndex(2);
            auto *page = qobject_cast<PaymentHistoryPage *>(home->currentPage());
            PaymentsHistoryPage *history = page ? page->history() : nullptr;
            if (!history)
                break;
            settle([history] { return history->result()->view() != FutureBuilderRespost::View::Loading; }, 5000);
            settle([] { return false; }, 200);
            if (code != QLatin1String("PADARIA123")) {
                shoot(QStringLiteral("history-empty"));
                continue;
            }
            shoot(QStringLiteral("history-approved"));
            history->tabBar()->setCurrentIndex(1);
            settle([] { return false; }, 400);
            shoot(QStringLiteral("history-pending"));
            history->tabBar()->setCurrentIndex(0);
            history->toggleSelectionMode();
            if (FinishedPayments *finished = history->finishedPayments(); finished && finished->list()) {
                const TransactionListModel *model = finished->list()->transactions();
                for (int row = 0; row < std::min(2, model->rowCount()); ++row)
                    if (const auto payment = model->paymentAt(row))
                        history->onSelect(*payment);
            }
            settle([] { return false; }, 400);
            shoot(QStringLiteral("history-selection"));
            history->toggleSelectionMode();
            history->openFilters();
            settle([] { return false; }, 300);
            shoot(QStringLiteral("history-filters"));
            root.navigator().back();
        }
    }

    // The dialogs, over the screen they open on; the title bar stays out of the scrim.
    const QString longMessage =
        QStringLiteral("O servidor de pagamentos respondeu com uma mensagem longa. ").repeated(34).left(2000);
    const QList<std::pair<QString, std::function<void()>>> dialogs = {
        {QStringLiteral("dialog-loading"), [] { loadingAlert(QStringLiteral("Conectando...")); }},
        {QStringLiteral("dialog-alert-long"),
         [&longMessage] { alertMessage(QStringLiteral("Erro ao validar código!"), longMessage); }},
        {QStringLiteral("dialog-date"), [] { dateTimeDialog([](std::optional<QDateTime>) {}); }},
    };
    for (const auto &[shot, open] : dialogs) {
        for (const QSize &size : sizes) {
            root.window()->resize(size);
            root.navigator().offAllNamed(RouteNames::login);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            open();
            settle([] { return false; }, 400); // the fade-in and the first layouts
            const QString file = QStringLiteral("%1/%2-%3x%4%5.png")
                                     .arg(outDir, shot)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(scaleSuffix);
            if (root.window()->grab().save(file))
                ++saved;
        }
    }
    std::printf("%d screenshots in %s\n", saved, qPrintable(outDir));
    return saved > 0 ? 0 : 1;
}
