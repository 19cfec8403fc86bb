// Saves every route of the app as PNG files at 800x600 and 1280x800, rendered offscreen,
// so the screens can be looked at without a display, and the dialogs over them. Run with
// QT_SCALE_FACTOR set, the files are named after the scale ("@1.5x") and hold the device
// pixels of that scale.
#include "app/GetPagesRoute.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "camera/PictureCameraView.h"
#include "navigation/DialogOverlay.h"
#include "navigation/FlowRunner.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "payments/FilterController.h"
#include "payments/PaymentHistory.h"
#include "payments/ReceiptController.h"
#include "platform/RecordingPrintService.h"
#include "platform/TcpConnectivityProbe.h"
#include "sandbox/SandboxServer.h"
#include "screens/customer/CustomerDisplay.h"
#include "screens/customer/CustomerDisplayDialog.h"
#include "screens/customer/CustomerFeed.h"
#include "screens/customer/CustomerScreen.h"
#include "screens/history/PaymentHistoryPage.h"
#include "screens/history/PaymentsHistoryPage.h"
#include "screens/history/PaymentsTab.h"
#include "screens/history/TransactionListModel.h"
#include "screens/history/filters/PaymentsHistoryFilters.h"
#include "screens/home/HomePage.h"
#include "screens/home/SidebarX.h"
#include "screens/home/SidebarXController.h"
#include "screens/login/AuthCode.h"
#include "screens/payment/NewPaymentPage.h"
#include "screens/payment/PaymentConfirmed.h"
#include "screens/payment/PaymentPage.h"
#include "screens/payment/PaymentRoutePage.h"
#include "screens/payment/QrCodeImage.h"
#include "screens/payment/ReceiptPrintButton.h"
#include "server/PaymentApi.h"
#include "server/ServerSettings.h"
#include "server/UserApi.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/SaveFileChooser.h"
#include "ui/images/CustomNetworkImage.h"
#include "ui/page/FutureBuilderRespost.h"
#include "ui/page/PageAppBar.h"
#include "ui/page/PageBaseStructure.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/CustomTabBar.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintPreviewDialog>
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

// What the sample documents are made of: a new charge and the approved history of a demo
// point of sale, both from the sandbox.
struct SampleCharges {
    std::optional<Payment> charge;
    QList<Payment> approved;
    bool done = false;
};

QCoro::Task<> fetchSampleCharges(SampleCharges *out)
{
    // Parameters built before the co_await: g++ 12 rejects string literals inside a braced
    // list in a co_await expression.
    const QString code = QStringLiteral("PADARIA123");
    RequestParameters charge;
    charge.append({QStringLiteral("value"), QStringLiteral("2590")});
    charge.append({QStringLiteral("access_code"), code});

    const ResultMap created = co_await implementPostPayment(charge);
    if (created.success()) {
        const QJsonObject data = created.data().toObject();
        Payment payment;
        payment.id = data.value(QStringLiteral("payment_id")).toInteger();
        payment.qrCodeBase64 = data.value(QStringLiteral("qr_code_base64")).toString();
        payment.linkPayment = data.value(QStringLiteral("link_payment")).toString();
        payment.value = QStringLiteral("R$\u00A025,90");
        out->charge = payment;
    }
    const ResultMap history = co_await implementGetPaymentsHistory(code);
    for (const TransactionRecord &item : transactionsOf(history)) {
        const Payment payment = Payment::setPaymentModel(item);
        if (payment.status == QStringLiteral("approved"))
            out->approved << payment;
    }
    out->done = true;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The receipt, a one-charge statement and a statement of several pages, each built by the
// print flow the app uses, through a print service that keeps the PDF; then the print
// preview of the long statement, as the operator sees it. Returns the files written.
int saveSampleDocuments(MyApp &root, const QString &outDir)
{
    SampleCharges samples;
    runDetached(fetchSampleCharges(&samples), [](std::exception_ptr) {});
    settle([&samples] { return samples.done; }, 10000);
    if (!samples.charge || samples.approved.isEmpty()) {
        std::fprintf(stderr, "screenshots: the sandbox gave no charges for the sample documents\n");
        return 0;
    }
    // Enough approved charges for three pages or more.
    QList<Payment> many = samples.approved;
    while (many.size() < 24)
        many += samples.approved.mid(0, 24 - many.size());

    root.window()->resize(800, 600);
    root.navigator().offAllNamed(RouteNames::home);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    auto recorder = std::make_unique<RecordingPrintService>();
    RecordingPrintService *recording = recorder.get();
    std::unique_ptr<PrintService> real = std::exchange(root.services().printService, std::move(recorder));
    // Starts one print and returns the PDFs the print service was given, one per paper: the
    // A4 sheet first, then the 80 mm and the 58 mm roll.
    recording->setFormats(QList<PageFormat>{PageFormat::a4(), PageFormat::roll80(), PageFormat::roll58()});
    const auto printAll = [&](const std::function<void()> &startPrint) -> QList<QByteArray> {
        const qsizetype before = recording->jobs().size();
        startPrint();
        settle([&] { return recording->jobs().size() > before && recording->openJobs() == 0; }, 5000);
        if (recording->jobs().size() <= before)
            return {};
        QList<QByteArray> pdfs;
        for (const RecordingPrintService::Layout &layout : recording->jobs().last().layouts)
            pdfs << layout.pdf;
        return pdfs;
    };

    // The receipt the way the operator gets it: the charge on the "/payment-page" route, its
    // printer icon pressed.
    const auto printReceipt = [&] {
        root.navigator().toNamed(RouteNames::payment, QVariant::fromValue(*samples.charge));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        auto *route = qobject_cast<PaymentRoutePage *>(root.navigator().currentPage());
        if (route && route->paymentView() && route->paymentView()->printButton())
            route->paymentView()->printButton()->click();
    };
    const auto printStatement = [](QList<Payment> payments) {
        return [payments] { runDetached(buildPaymentComprovant(payments), [](std::exception_ptr) {}); };
    };

    // The customer's receipt the way the operator gets it: the new charge found paid on the
    // "/payment-page" route, "Imprimir comprovante" under "OK" pressed.
    const auto printCustomerReceipt = [&] {
        root.navigator().toNamed(RouteNames::payment, QVariant::fromValue(*samples.charge));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        auto *route = qobject_cast<PaymentRoutePage *>(root.navigator().currentPage());
        if (route && route->paymentView())
            route->paymentView()->onPaymentFinished();
        auto *confirmed = route ? route->findChild<PaymentConfirmed *>() : nullptr;
        if (confirmed && confirmed->printButton())
            confirmed->printButton()->click();
    };

    int written = 0;
    QList<QPair<QString, QByteArray>> documents;
    // Every document on A4 and on both rolls: name.pdf (A4), name-roll80.pdf, name-roll58.pdf.
    const QStringList papers{QString(), QStringLiteral("-roll80"), QStringLiteral("-roll58")};
    const auto addAll = [&](const QString &name, const QList<QByteArray> &pdfs) {
        for (qsizetype i = 0; i < pdfs.size() && i < papers.size(); ++i)
            documents.append({name + papers.at(i) + QStringLiteral(".pdf"), pdfs.at(i)});
    };
    addAll(QStringLiteral("receipt"), printAll(printReceipt));
    root.navigator().offAllNamed(RouteNames::home);
    addAll(QStringLiteral("customer-receipt"), printAll(printCustomerReceipt));
    root.navigator().offAllNamed(RouteNames::home);
    addAll(QStringLiteral("statement-1"), printAll(printStatement(samples.approved.mid(0, 1))));
    addAll(QStringLiteral("statement-many"), printAll(printStatement(many)));
    recording->setFormats(std::nullopt);
    root.navigator().offAllNamed(RouteNames::home);
    for (const auto &[name, pdf] : documents)
        if (!pdf.isEmpty() && writeFile(outDir + QLatin1Char('/') + name, pdf))
            ++written;

    // The print preview of the long statement, through the real print service.
    root.services().printService = std::move(real);
    if (root.services().printService) {
        bool ended = false;
        runDetached(
            [](QCoro::Task<> flow, bool *ended) -> QCoro::Task<> {
                co_await std::move(flow);
                *ended = true;
            }(buildPaymentComprovant(many), &ended),
            [](std::exception_ptr) {});
        QPrintPreviewDialog *preview = nullptr;
        settle([&] { return (preview = root.window()->findChild<QPrintPreviewDialog *>()) != nullptr; }, 5000);
        if (preview) {
            preview->resize(800, 600);
            settle([] { return false; }, 300);
            if (preview->grab().save(outDir + QStringLiteral("/print-preview-800x600.png")))
                ++written;
            preview->reject();
            settle([&ended] { return ended; }, 5000);
        }
    }
    return written;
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
    // Saves the window as DIR/<shot>-<width>x<height>[@<scale>x].png.
    auto shoot = [&](const QString &shot, QSize size) {
        const QString file =
            QStringLiteral("%1/%2-%3x%4%5.png").arg(outDir, shot).arg(size.width()).arg(size.height()).arg(scaleSuffix);
        if (root.window()->grab().save(file))
            ++saved;
    };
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
            if (route.name == RouteNames::login) // the scan button joins once the screen is drawn
                settle([&root] { return root.window()->findChild<QWidget *>(QStringLiteral("scannerCodeButton")); },
                       2000);
            if (route.name == RouteNames::qrScan)
                settle([] { return false; }, 500); // the first frames and the buttons' answers
            QString name = route.name.mid(1);
            shoot(name, size);
            QWidget *page = root.navigator().currentPage();
            if (auto *home = qobject_cast<HomePage *>(page)) {
                // The side menu collapsed to its icons.
                home->controller()->setExtended(false);
                settle([home] { return !home->sidebar()->isAnimating(); }, 2000);
                shoot(name + QStringLiteral("-collapsed"), size);
            } else if (auto *form = page ? page->findChild<AuthCode *>() : nullptr) {
                // The keyboard's focus on the button and on the switch, then the form
                // confirmed while empty.
                if (auto *button = page->findChild<QWidget *>(QStringLiteral("validateButton"))) {
                    button->setFocus(Qt::TabFocusReason);
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    shoot(name + QStringLiteral("-focus-button"), size);
                }
                if (auto *toggle = page->findChild<QWidget *>(QStringLiteral("keepConnectedSwitch"))) {
                    toggle->setFocus(Qt::TabFocusReason);
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    shoot(name + QStringLiteral("-focus-switch"), size);
                }
                // The form confirmed while empty.
                form->submit();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                shoot(name + QStringLiteral("-empty-field"), size);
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
        shoot(QStringLiteral("payment-start"), size);
        payments->openForm(QStringLiteral("12550"));
        settle([] { return false; }, 100);
        shoot(QStringLiteral("payment-form"), size);
        root.navigator().back();
        const auto submitForm = [&root] {
            if (auto *edit = root.window()->findChild<QLineEdit *>(QStringLiteral("authFieldInput"))) {
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(edit, &enter);
            }
        };
        // An amount of zero is refused in the form.
        payments->openForm(QStringLiteral("0"));
        submitForm();
        settle([] { return false; }, 100);
        shoot(QStringLiteral("payment-form-invalid"), size);
        root.navigator().back();
        // A charge the server refuses: the error view, with nothing to print.
        payments->openForm(QStringLiteral("10000001"));
        submitForm();
        settle(
            [payments] {
                return payments->paymentView() &&
                       payments->paymentView()->result()->view() == FutureBuilderRespost::View::Error;
            },
            5000);
        settle([] { return false; }, 100);
        shoot(QStringLiteral("payment-refused"), size);
        if (auto *view = payments->paymentView())
            view->frame()->appBar()->backButton()->click();
        settle([payments] { return !payments->paymentView(); }, 2000);
        payments->openForm(QStringLiteral("12550"));
        submitForm();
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
            shoot(QStringLiteral("payment-qr"), size);
            view->onPaymentFinished();
            // Until the check has been drawn.
            settle([] { return false; }, 2000);
            shoot(QStringLiteral("payment-confirmed"), size);
        }
    }

    // The customer display in each state, at the sizes of the screens shops turn to their
    // customers, fed by a charge taken on the operator's window; and its dialog.
    {
        root.window()->resize(sizes.first());
        CustomerDisplay &display = root.customerDisplay();
        display.choose({CustomerDisplayChoice::Mode::Window, {}});
        const QList<QSize> customerSizes{{1024, 600}, {600, 1024}, {1920, 1080}};
        auto shootCustomer = [&](const QString &state) {
            CustomerScreen *screen = display.screenWindow();
            if (!screen)
                return;
            for (const QSize &size : customerSizes) {
                screen->resize(size);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                const QString file = QStringLiteral("%1/customer-%2-%3x%4%5.png")
                                         .arg(outDir, state)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(scaleSuffix);
                if (screen->grab().save(file))
                    ++saved;
            }
        };
        root.navigator().offAllNamed(RouteNames::login);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle([] { return false; }, 100);
        shootCustomer(QStringLiteral("signed-out"));
        root.user().accessCode = QStringLiteral("PADARIA123");
        root.navigator().offAllNamed(RouteNames::home);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(logoLoaded, 3000);
        shootCustomer(QStringLiteral("idle"));
        CustomerDisplayDialog::open();
        settle([] { return false; }, 400);
        shoot(QStringLiteral("dialog-customer-display"), sizes.first());
        root.navigator().back();
        if (auto *home = qobject_cast<HomePage *>(root.navigator().currentPage())) {
            home->controller()->selectIndex(1);
            if (auto *payments = qobject_cast<NewPaymentPage *>(home->currentPage())) {
                payments->openForm(QStringLiteral("1234"));
                if (auto *edit = root.window()->findChild<QLineEdit *>(QStringLiteral("authFieldInput"))) {
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(edit, &enter);
                }
                // The charge is created on another thread: its waiting screen is shot at once.
                shootCustomer(QStringLiteral("creating"));
                settle(
                    [payments] {
                        return payments->paymentView() &&
                               payments->paymentView()->result()->view() != FutureBuilderRespost::View::Loading;
                    },
                    5000);
                settle([] { return false; }, 200);
                if (auto *view = payments->paymentView()) {
                    shootCustomer(QStringLiteral("qr"));
                    CustomerFeed::current().checksEnded(view->payment().get());
                    shootCustomer(QStringLiteral("waiting"));
                    view->onPaymentFinished();
                    settle([] { return false; }, 100);
                    shootCustomer(QStringLiteral("paid"));
                }
            }
        }
        display.choose({});
    }

    // The history: both tabs, picking charges, the filters panel, and an empty history.
    for (const QSize &size : sizes) {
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
                shoot(QStringLiteral("history-empty"), size);
                continue;
            }
            shoot(QStringLiteral("history-approved"), size);
            // The approved tab as the accountant's spreadsheet, through the title bar's action,
            // saved beside the screenshots instead of where a save dialog would ask.
            if (scaleSuffix.isEmpty() && size == sizes.first()) {
                setSaveFileChooser([&outDir](QWidget *, const SaveFileRequest &, SaveFileChosen chosen) {
                    chosen(QDir(outDir).filePath(QStringLiteral("history-approved.csv")));
                });
                history->exportSpreadsheet();
                setSaveFileChooser({});
                ++saved;
            }
            history->tabBar()->setCurrentIndex(1);
            settle([] { return false; }, 400);
            shoot(QStringLiteral("history-pending"), size);
            history->tabBar()->setCurrentIndex(0);
            history->toggleSelectionMode();
            if (FinishedPayments *finished = history->finishedPayments(); finished && finished->list()) {
                const TransactionListModel *model = finished->list()->transactions();
                for (int row = 0; row < std::min(2, model->rowCount()); ++row)
                    if (const auto payment = model->paymentAt(row))
                        history->onSelect(*payment);
            }
            settle([] { return false; }, 400);
            shoot(QStringLiteral("history-selection"), size);
            history->toggleSelectionMode();
            history->openFilters();
            settle([] { return false; }, 300);
            shoot(QStringLiteral("history-filters"), size);
            // A date shortcut chosen, then applied: the month's charges, their totals and the
            // marked filter icon.
            auto *panel = root.navigator().topDialog()
                              ? root.navigator().topDialog()->findChild<PaymentsHistoryFilters *>()
                              : nullptr;
            if (!panel) {
                root.navigator().back();
                continue;
            }
            panel->dateFilter()->shortcutButton(DateFilter::Shortcut::ThisMonth)->click();
            settle([] { return false; }, 200);
            shoot(QStringLiteral("history-filters-shortcut"), size);
            panel->filter();
            settle([] { return false; }, 400);
            shoot(QStringLiteral("history-filtered"), size);
            FilterController::cleanFilters();
        }
    }

    // The dialogs, over the screen they open on; the title bar stays out of the scrim.
    const QString longMessage =
        QStringLiteral("O servidor de pagamentos respondeu com uma mensagem longa. ").repeated(34).left(2000);
    const QList<std::pair<QString, std::function<void()>>> dialogs = {
        {QStringLiteral("dialog-loading"), [] { loadingAlert(QStringLiteral("Conectando...")).release(); }},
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
            shoot(shot, size);
        }
    }
    // The printed documents do not depend on the scale: made once, at scale 1.
    if (scaleSuffix.isEmpty())
        saved += saveSampleDocuments(root, outDir);
    std::printf("%d screenshots and documents in %s\n", saved, qPrintable(outDir));
    return saved > 0 ? 0 : 1;
}
