// The payment screens driven offscreen against the sandbox payment server over verified
// TLS: from the "Pagamentos" start view to a paid charge, the countdown's rhythm (stepped
// by hand), the verification button, refusals, and the "/payment-page" route.
#include "AwaitTask.h"
#include "DialogProbe.h"
#include "EventWaits.h"
#include "QrRead.h"
#include "GuiHost.h"
#include "SandboxScript.h"
#include "SteppedTicks.h"
#include "TestEnvironment.h"

#include "payments/PaymentController.h"
#include "platform/PlatformServices.h"
#include "sandbox/BrCode.h"
#include "sandbox/SandboxServer.h"
#include "screens/home/HomePage.h"
#include "screens/payment/NewPaymentPage.h"
#include "screens/payment/PaymentConfirmVerification.h"
#include "screens/payment/PaymentConfirmed.h"
#include "screens/payment/PaymentForm.h"
#include "screens/payment/PaymentNotMade.h"
#include "screens/payment/PaymentPage.h"
#include "screens/payment/PaymentRoutePage.h"
#include "screens/payment/QrCodeImage.h"
#include "screens/payment/ReceiptPrintButton.h"
#include "screens/payment/ValueLabel.h"
#include "server/ServerSettings.h"
#include "ui/page/PageAppBar.h"
#include "ui/page/PageBaseStructure.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {
const QString padaria = QStringLiteral("PADARIA123");
const QString pixPath = QStringLiteral("/api/pix-app");
const QString verifyPath = QStringLiteral("/api/verify-transaction");
const QString nbsp = QStringLiteral("\u00A0");

struct SteppedTiming {
    QPointer<SteppedTicks> ticks;
    qint64 now = 0;
};

class RecordingShare final : public ShareService {
public:
    QStringList shared;
    QCoro::Task<> shareText(QString text) override
    {
        shared << text;
        co_return;
    }
};

} // namespace

class TestPaymentScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<sandbox::SandboxServer> m_server;
    std::unique_ptr<GuiHost> m_host;
    PlatformServices m_services;
    RecordingShare *m_share = nullptr;
    SteppedTiming m_timing;

    Navigator *nav() { return m_host->navigator(); }

    void open(QWidget *page, QSize size = QSize(800, 600))
    {
        m_host = std::make_unique<GuiHost>(size);
        m_host->user().accessCode = padaria;
        nav()->setServices(&m_services);
        m_host->setPage(page);
        QVERIFY(m_host->show());
    }

    int requestsTo(const QString &path) { return ::requestsTo(*m_server, path); }

    // Those about one charge: a check that the test before sent late is about another.
    int requestsAbout(const QString &path, qint64 paymentId)
    {
        int n = 0;
        for (const auto &r : m_server->receivedRequests()) {
            const QUrlQuery query(QString::fromLatin1(r.rawQuery));
            n += r.path == path && query.queryItemValue(QStringLiteral("payment_id")) == QString::number(paymentId);
        }
        return n;
    }

    // A new charge made at the server, as the history would hand it over later.
    Payment existingCharge(const QString &status)
    {
        Payment p;
        p.value = QStringLiteral("R$") + nbsp + QStringLiteral("7,50");
        const ResultMap made = awaitTask(implementManager(padaria, p));
        p.id = qint64(made.data().toObject().value(QStringLiteral("payment_id")).toDouble());
        p.status = status;
        m_server->clearReceivedRequests();
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        registerApplicationFonts();
        m_server = std::make_unique<sandbox::SandboxServer>();
        QVERIFY(m_server->start());
        ServerSettings::setCurrent({m_server->address(), {m_server->certificate()}});
        auto share = std::make_unique<RecordingShare>();
        m_share = share.get();
        m_services.share = std::move(share);
        PaymentConfirmVerification::setTimingFactory([this] {
            auto ticks = std::make_unique<SteppedTicks>();
            m_timing.ticks = ticks.get();
            m_timing.now = 0;
            return PaymentConfirmVerification::Timing{std::move(ticks), [this] { return m_timing.now; }};
        });
    }

    void init()
    {
        m_server->clearReceivedRequests();
        m_share->shared.clear();
    }

    void cleanup()
    {
        m_host.reset();
        m_server->clearScripts();
    }

    // A cashier's charge from the home screen, keyboard only, until it is paid.
    void chargeFromTheStartViewUntilPaid()
    {
        auto *home = new HomePage;
        open(home);
        QTest::mouseClick(find<QWidget>(home, "menuPayments"), Qt::LeftButton);
        auto *page = qobject_cast<NewPaymentPage *>(home->currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->newPaymentButton() && page->newPaymentButton()->hasFocus());

        // A digit opens the form with that digit typed; the mask shows the amount.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::NoModifier);
        QVERIFY(find<PaymentForm>(nav()->topDialog(), "paymentForm"));
        auto *form = find<PaymentForm>(nav()->topDialog(), "paymentForm");
        QVERIFY(form);
        QLineEdit *edit = form->valueField()->lineEdit();
        QVERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("00"));
        QCOMPARE(edit->text(), QStringLiteral("R$") + nbsp + QStringLiteral("1,00"));

        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(nav()->dialogCount(), 0);
        PaymentPage *view = page->paymentView();
        QVERIFY(view);
        QCOMPARE(view->result()->view(), FutureBuilderRespost::View::Loading);
        QTRY_VERIFY(view->printButton()->isVisible()); // while loading too

        QTRY_COMPARE(view->result()->view(), FutureBuilderRespost::View::Child);
        QCOMPARE(requestsTo(pixPath), 1);
        const auto sent = m_server->receivedRequests().first();
        QCOMPARE(sent.rawQuery, QByteArray("value=100&access_code=PADARIA123"));
        QCOMPARE(find<ShrinkLabel>(view->valueLabelArea(), "valueText")->text(),
                 QStringLiteral("R$") + nbsp + QStringLiteral("1,00"));
        QVERIFY(view->payment()->id && view->payment()->linkPayment);

        // The QR code on screen reads back as a BR Code of R$ 1,00 with a valid CRC.
        QrCodeImage *qr = view->qrCode();
        QCOMPARE(qr->state(), QrCodeImage::State::Shown);
        QCOMPARE(qr->height(), 360); // 60 % of a window wider than tall
        const QString code = readQr(qr->grab().toImage());
        QVERIFY2(!code.isEmpty(), "the QR code on screen could not be read");
        QVERIFY(sandbox::BrCode::hasValidCrc(code.toUtf8()));
        const auto fields = sandbox::BrCode::topLevelFields(code.toUtf8());
        QVERIFY(fields);
        QCOMPARE(fields->value("54"), QByteArray("1.00"));

        // "Compartilhar código" hands the link over and closes its waiting dialog.
        QTest::mouseClick(view->shareButton(), Qt::LeftButton);
        QTRY_COMPARE(m_share->shared, QStringList{*view->payment()->linkPayment});
        QTRY_COMPARE(nav()->dialogCount(), 0);

        // Checks come by themselves: paid at the server, found at the 179th redraw.
        PaymentConfirmVerification *panel = view->verification();
        QSignalSpy checks(panel, &PaymentConfirmVerification::automaticCheckStarted);
        QVERIFY(m_server->markPaid(*view->payment()->id));
        m_timing.now = 3000;
        m_timing.ticks->step(179);
        QCOMPARE(checks.size(), 1);
        QTRY_VERIFY(find<PaymentConfirmed>(view, "paymentConfirmed"));
        QCOMPARE(nav()->dialogCount(), 0);
        QCOMPARE(view->payment()->status, QStringLiteral("approved"));
        QVERIFY(!view->printButton()->isVisible());
        QVERIFY(!view->shareButton());
        QVERIFY(!view->verification());

        // "OK" has the keyboard, and starts over inside the home screen.
        QTRY_VERIFY(find<QWidget>(view, "confirmedOkButton")->hasFocus());
        QTest::mouseClick(find<QWidget>(view, "confirmedOkButton"), Qt::LeftButton);
        QTRY_VERIFY(page->newPaymentButton());
        QVERIFY(!page->paymentView());
        QVERIFY(page->payment()->value.value_or(QStringLiteral("x")).isEmpty());
        QCOMPARE(nav()->routeStack().size(), 1);
    }

    void aChargeFoundPaidClosesTheAlertOfItsFailedChecks()
    {
        // An outage: an automatic check fails and says so. Once the server is back and the
        // charge is found paid, that alert no longer matters and leaves "Pagamento
        // confirmado!" in view, with "OK" holding the keyboard.
        auto payment = std::make_shared<Payment>(existingCharge(QString()));
        payment->status.reset();
        auto *view = new PaymentPage(payment);
        open(view);
        sandbox::ScriptedAnswer down = answer(502, R"({"message":"Fora do ar"})");
        down.times = 0;
        m_server->scriptNext(verifyPath, down);
        m_timing.ticks->step(179);
        QTRY_COMPARE(nav()->dialogCount(), 1);
        QCOMPARE(alertTitle(nav()->topDialog()), QStringLiteral("Fora do ar"));

        m_server->clearScripts();
        QVERIFY(m_server->markPaid(*payment->id));
        m_timing.ticks->step(180);
        QTRY_VERIFY(find<PaymentConfirmed>(view, "paymentConfirmed"));
        QTRY_COMPARE(nav()->dialogCount(), 0);
        QTRY_VERIFY(find<QWidget>(view, "confirmedOkButton")->hasFocus());
    }

    void theFormChecksOnlyWhenSubmittedAndEscCloses()
    {
        auto *page = new NewPaymentPage;
        open(page);
        QTRY_VERIFY(page->newPaymentButton()->hasFocus());
        QTest::keyClick(page->newPaymentButton(), Qt::Key_Return);
        QVERIFY(find<PaymentForm>(nav()->topDialog(), "paymentForm"));
        auto *form = find<PaymentForm>(nav()->topDialog(), "paymentForm");
        QVERIFY(form->valueField()->text().isEmpty());
        QVERIFY(!form->valueField()->errorText());

        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        QCOMPARE(form->valueField()->errorText(), PaymentForm::requiredMessage);
        QCOMPARE(nav()->dialogCount(), 1);
        QCOMPARE(requestsTo(pixPath), 0);

        QTest::keyClick(form->valueField()->lineEdit(), Qt::Key_Escape);
        QTRY_COMPARE(nav()->dialogCount(), 0);
        QVERIFY(page->newPaymentButton());
        QVERIFY(page->payment()->value.value_or(QStringLiteral("x")).isEmpty());
        QCOMPARE(requestsTo(pixPath), 0);
    }

    void theFormRefusesNegativeAndZeroAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("typed negative") << QStringLiteral("-1234") << false;
        QTest::newRow("pasted negative") << QStringLiteral("-1234") << true;
        QTest::newRow("pasted negative with the mask") << QStringLiteral("-R$ 12,34") << true;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("zeros") << QStringLiteral("000") << false;
        QTest::newRow("typed 0,00") << QStringLiteral("0,00") << false;
        QTest::newRow("minus alone") << QStringLiteral("-") << false;
    }

    void theFormRefusesNegativeAndZeroAmounts()
    {
        // The mask shows a minus sign that the charge would drop: what is shown must be what
        // is charged, so such an amount, and zero, never leave the form.
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        auto *page = new NewPaymentPage;
        open(page);
        QTRY_VERIFY(page->newPaymentButton()->hasFocus());
        QTest::keyClick(page->newPaymentButton(), Qt::Key_Return);
        auto *form = find<PaymentForm>(nav()->topDialog(), "paymentForm");
        QVERIFY(form);
        QLineEdit *edit = form->valueField()->lineEdit();
        QTRY_VERIFY(edit->hasFocus());
        if (pasted) {
            QGuiApplication::clipboard()->setText(typed);
            QTest::keySequence(edit, QKeySequence::Paste);
        } else {
            QTest::keyClicks(edit, typed);
        }
        QVERIFY2(!form->valueField()->text().isEmpty(), qPrintable(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(form->valueField()->errorText(), PaymentForm::invalidMessage);
        QCOMPARE(nav()->dialogCount(), 1);
        QVERIFY(page->newPaymentButton());
        QCOMPARE(requestsTo(pixPath), 0);

        // Mended to a positive amount, the same form goes on.
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("1234"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(nav()->dialogCount(), 0);
        QTRY_COMPARE(requestsTo(pixPath), 1);
    }

    void countdownRhythm()
    {
        auto payment = std::make_shared<Payment>(existingCharge(QString()));
        payment->status.reset();
        auto *panel = new PaymentConfirmVerification(payment, [] {});
        auto *holder = new QWidget;
        auto *column = new QVBoxLayout(holder);
        column->addWidget(panel);
        open(holder);
        QSignalSpy checks(panel, &PaymentConfirmVerification::automaticCheckStarted);
        QCOMPARE(panel->tickCount(), 1);
        QCOMPARE(panel->countdown(), 1.0);
        QVERIFY(!panel->showButton());

        m_timing.ticks->step(178);
        QCOMPARE(checks.size(), 0);
        m_timing.ticks->step(1); // the 179th redraw
        QCOMPARE(checks.size(), 1);
        m_timing.ticks->step(179);
        QCOMPARE(checks.size(), 1);
        m_timing.ticks->step(1); // the 359th
        QCOMPARE(checks.size(), 2);

        // The bar follows elapsed time, not the number of redraws.
        m_timing.now = 60'000;
        m_timing.ticks->step(1);
        QCOMPARE(panel->countdown(), 0.5);
        m_timing.now = 119'999;
        m_timing.ticks->step(1);
        QVERIFY(!panel->showButton());
        m_timing.now = 120'000;
        m_timing.ticks->step(1);
        QVERIFY(panel->showButton());
        QCOMPARE(panel->countdown(), 0.0);
        QVERIFY(!panel->isTicking());
        QVERIFY(panel->verifyButton()->isVisible());
        const int after = int(checks.size());
        Q_EMIT m_timing.ticks->tick(); // a late redraw request changes nothing
        m_timing.ticks->start();
        m_timing.ticks->step(400);
        QCOMPARE(checks.size(), after);
        QTRY_COMPARE(nav()->dialogCount(), 0); // unpaid checks show nothing
    }

    void theButtonOnAChargeFromTheHistory()
    {
        const Payment pending = existingCharge(QStringLiteral("pending"));
        auto *view = new PaymentPage(std::make_shared<Payment>(pending));
        open(view);
        // No QR code, the not-paid view, the button at once, no share, no print action.
        QVERIFY(!view->qrCode());
        QCOMPARE(find<ShrinkLabel>(view, "notMadeText")->text(), QStringLiteral("Pagamento\nnão realizado!"));
        QVERIFY(view->verification()->showButton());
        QVERIFY(!view->verification()->isTicking());
        QVERIFY(!view->shareButton());
        QVERIFY(!view->printButton()->isVisible());
        QCOMPARE(requestsAbout(verifyPath, *pending.id), 0);

        // Unpaid: "Verificando..." closes and the operator is told.
        QStringList waits;
        connect(nav(), &Navigator::dialogsChanged, this, [this, &waits] {
            if (topCardName(*nav()) == QLatin1String("loadingDialog"))
                waits << find<ShrinkLabel>(nav()->topDialog(), "loadingText")->text();
        });
        QTest::mouseClick(view->verification()->verifyButton(), Qt::LeftButton);
        QTRY_COMPARE(topCardName(*nav()), QStringLiteral("alertDialog"));
        QCOMPARE(waits, QStringList{QStringLiteral("Verificando...")});
        QCOMPARE(requestsAbout(verifyPath, *pending.id), 1);
        QCOMPARE(nav()->dialogCount(), 1);
        QCOMPARE(alertTitle(nav()->topDialog()), QStringLiteral("Pagamento não realizado ainda!"));
        QVERIFY(pressOk(*nav()));
        QTRY_COMPARE(nav()->dialogCount(), 0);
        QVERIFY(find<PaymentNotMade>(view, "paymentNotMade"));

        // A failed request: its alert, and "não realizado" above it.
        m_server->scriptNext(verifyPath, answer(500, R"({"message":"Servidor indisponível"})"));
        QTest::mouseClick(view->verification()->verifyButton(), Qt::LeftButton);
        QTRY_COMPARE(nav()->dialogCount(), 2);
        QVERIFY(!nav()->isOverlayOpen());
        QCOMPARE(alertTitle(nav()->dialogs().at(0)), QStringLiteral("Servidor indisponível"));
        QCOMPARE(alertTitle(nav()->dialogs().at(1)), QStringLiteral("Pagamento não realizado ainda!"));
        QVERIFY(pressOk(*nav()));
        QVERIFY(pressOk(*nav()));
        QTRY_COMPARE(nav()->dialogCount(), 0);

        // An answer that cannot be read: the operator is told, no dialog is left waiting.
        m_server->scriptNext(verifyPath, answer(200, R"({"status":"talvez"})"));
        QTest::mouseClick(view->verification()->verifyButton(), Qt::LeftButton);
        QTRY_COMPARE(topCardName(*nav()), QStringLiteral("alertDialog"));
        QVERIFY(!nav()->isOverlayOpen());
        QCOMPARE(nav()->dialogCount(), 1);
        QCOMPARE(alertTitle(nav()->topDialog()), QStringLiteral("Algo deu errado!"));
        QVERIFY(pressOk(*nav()));
        QTRY_COMPARE(nav()->dialogCount(), 0);

        // Paid now: the confirmed view replaces the not-paid one.
        QVERIFY(m_server->markPaid(*pending.id));
        QTest::mouseClick(view->verification()->verifyButton(), Qt::LeftButton);
        QTRY_VERIFY(find<PaymentConfirmed>(view, "paymentConfirmed"));
        QCOMPARE(nav()->dialogCount(), 0);
        QVERIFY(!view->verification());
    }

    void refusalsShowTheErrorView_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("scripted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::newRow("over the limit") << QStringLiteral("R$") + nbsp + QStringLiteral("100.000,01") << QByteArray()
                                        << QStringLiteral(
                                               "O valor excede o limite de R$ 100.000,00 deste ponto de venda.")
                                        << 200;
        QTest::newRow("refusal without message")
            << QStringLiteral("R$") + nbsp + QStringLiteral("1,00") << QByteArray(R"({"error":true})")
            << QStringLiteral("Algo deu errado!") << 200;
        QTest::newRow("body not an object") << QStringLiteral("R$") + nbsp + QStringLiteral("1,00")
                                            << QByteArray(R"(["x"])") << QStringLiteral("Algo deu errado!") << 200;
        QTest::newRow("server error") << QStringLiteral("R$") + nbsp + QStringLiteral("1,00")
                                      << QByteArray(R"({"message":"Falha interna"})") << QStringLiteral("Falha interna")
                                      << 500;
    }
    void refusalsShowTheErrorView()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, scripted);
        QFETCH(QString, message);
        QFETCH(int, status);
        if (!scripted.isEmpty())
            m_server->scriptNext(pixPath, answer(status, scripted));
        auto *page = new NewPaymentPage;
        open(page);
        page->openForm();
        auto *form = find<PaymentForm>(nav()->topDialog(), "paymentForm");
        form->valueField()->setText(value);
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        PaymentPage *view = page->paymentView();
        QVERIFY(view);
        QTRY_COMPARE(view->result()->view(), FutureBuilderRespost::View::Error);
        QCOMPARE(view->result()->errorMessage().replace(nbsp, QStringLiteral(" ")), message);
        QCOMPARE(nav()->dialogCount(), 0);
        QVERIFY(!view->payment()->id);
        // No charge exists: there is nothing to print.
        QVERIFY(!view->printButton()->isVisible());

        QTest::mouseClick(view->frame()->appBar()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(page->newPaymentButton());
        QCOMPARE(requestsTo(pixPath), 1);
    }

    void qrCodeTexts()
    {
        // No text yet: the ring; not a picture: said so, instead of a ring for ever.
        QCOMPARE(QrCodeImage(std::nullopt).state(), QrCodeImage::State::Waiting);
        QCOMPARE(QrCodeImage(QString()).state(), QrCodeImage::State::Waiting);
        QCOMPARE(QrCodeImage(QStringLiteral("não é base64!")).state(), QrCodeImage::State::Unavailable);
        QCOMPARE(QrCodeImage(QStringLiteral("aGVsbG8=")).state(), QrCodeImage::State::Unavailable);

        QCOMPARE(PaymentPage::qrAreaHeight(QSize(800, 600)), 360);
        QCOMPARE(PaymentPage::qrAreaHeight(QSize(800, 1000)), 500);
    }

    void aNewChargeIsDrawnWhereItStays()
    {
        // Content taller than the window: the first frame with the QR code already has the
        // scroll bar, so nothing moves once drawn (it was drawn at the full width, then
        // again 7 px to the left). The window is short enough that the parts not sized by
        // text overflow it whatever the font: the QR code's area (60 % of a window wider than
        // tall, 180 px), the share button (45) and the spacings (45) are taller than the room
        // under the app bar (240).
        struct PaintSpy : QObject {
            QWidget *window = nullptr;
            QList<QPoint> where;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    if (auto *qr = qobject_cast<QrCodeImage *>(watched); qr && qr->state() == QrCodeImage::State::Shown)
                        where << qr->mapTo(window, QPoint());
                return false;
            }
        } spy;
        open(new QWidget, QSize(1280, 300));
        spy.window = m_host->window();
        qApp->installEventFilter(&spy);
        const auto removeSpy = qScopeGuard([&spy] { qApp->removeEventFilter(&spy); });
        Payment fresh;
        fresh.value = QStringLiteral("R$") + nbsp + QStringLiteral("3,00");
        auto *view = new PaymentPage(std::make_shared<Payment>(fresh));
        m_host->setPage(view);
        QTRY_VERIFY(!spy.where.isEmpty());
        auto *scroll = view->findChild<QScrollArea *>(QStringLiteral("resultScroll"));
        QTRY_VERIFY(scroll && scroll->verticalScrollBar()->isVisible());
        // Settled once it has been drawn in the layout with the scroll bar; every paint of
        // the QR code is there (a slow run may draw it again there).
        const QPoint stays = view->qrCode()->mapTo(m_host->window(), QPoint());
        QTRY_VERIFY(spy.where.contains(stays));
        for (const QPoint &where : std::as_const(spy.where))
            QCOMPARE(where, stays);
    }

    void theWaitingViewIsDrawnLaidOut()
    {
        // Enter in the value form closes the form and puts the waiting view in place of the
        // start view: it is laid out at once, never drawn half laid out, while the charge is
        // on its way. (That it is drawn once, and not again when the form's layer goes, is
        // counted by tarvo-bench-paints.)
        struct PaintSpy : QObject {
            QList<QRect> resultAt;
            static QRect resultPlace(const PaymentPage *page)
            {
                const QWidget *result = page->result();
                return result ? QRect(result->mapTo(page, QPoint()), result->size()) : QRect();
            }
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // Whole frames only: the waiting dots repaint their own corner.
                if (auto *page = qobject_cast<PaymentPage *>(watched); page && event->type() == QEvent::Paint)
                    if (static_cast<QPaintEvent *>(event)->rect() == page->rect())
                        resultAt << resultPlace(page);
                return false;
            }
        } spy;
        sandbox::ScriptedAnswer slow = answer(200, R"({"payment_id":78,"qr_code_base64":""})");
        slow.delayMs = 1500;
        m_server->scriptNext(pixPath, slow);
        auto *page = new NewPaymentPage;
        open(page, QSize(1280, 800));
        page->openForm(QStringLiteral("7"));
        // The dialog's entry animation is over once its fading effect is gone.
        QTRY_VERIFY(nav()->topDialog() && !nav()->topDialog()->graphicsEffect());
        qApp->installEventFilter(&spy);
        const auto removeSpy = qScopeGuard([&spy] { qApp->removeEventFilter(&spy); });
        QTest::keyClick(find<PaymentForm>(nav()->topDialog(), "paymentForm")->valueField()->lineEdit(), Qt::Key_Return);
        QVERIFY(page->paymentView());
        QTRY_VERIFY(!spy.resultAt.isEmpty());
        // Whatever layout was still to run has run: the waiting view is where it stays.
        QVERIFY(turnEventLoop());
        QCOMPARE(page->paymentView()->result()->view(), FutureBuilderRespost::View::Loading);
        const QRect stays = PaintSpy::resultPlace(page->paymentView());
        QVERIFY(!stays.isEmpty());
        for (const QRect &at : std::as_const(spy.resultAt))
            QCOMPARE(at, stays);
        QTRY_COMPARE_WITH_TIMEOUT(page->paymentView()->result()->view(), FutureBuilderRespost::View::Child, 5000);
    }

    void theRouteClosesWithTheBackArrowAndOk()
    {
        open(new QWidget);
        Payment approved = existingCharge(QStringLiteral("approved"));
        auto *route = new PaymentRoutePage(approved);
        m_host->pushPage(route);
        QCOMPARE(nav()->routeStack().size(), 2);
        QVERIFY(find<PaymentConfirmed>(route, "paymentConfirmed"));
        QVERIFY(!route->paymentView()->verification());
        QTest::mouseClick(find<QWidget>(route, "confirmedOkButton"), Qt::LeftButton);
        QTRY_COMPARE(nav()->routeStack().size(), 1);

        Payment fresh;
        fresh.value = QStringLiteral("R$") + nbsp + QStringLiteral("2,00");
        auto *second = new PaymentRoutePage(fresh);
        m_host->pushPage(second);
        QTRY_COMPARE(second->paymentView()->result()->view(), FutureBuilderRespost::View::Child);
        QCOMPARE(requestsTo(pixPath), 1);
        QTest::mouseClick(second->paymentView()->frame()->appBar()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(nav()->routeStack().size(), 1);
    }

    void aChargeWithoutLinkIsNotShared()
    {
        m_server->scriptNext(pixPath, answer(200, R"({"payment_id":77,"qr_code_base64":""})"));
        auto *page = new NewPaymentPage;
        open(page);
        page->openForm(QStringLiteral("5"));
        QTest::keyClick(find<PaymentForm>(nav()->topDialog(), "paymentForm")->valueField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(page->paymentView() && page->paymentView()->shareButton());
        QCOMPARE(page->paymentView()->qrCode()->state(), QrCodeImage::State::Waiting);
        QTest::mouseClick(page->paymentView()->shareButton(), Qt::LeftButton);
        QTRY_COMPARE(topCardName(*nav()), QStringLiteral("alertDialog"));
        QCOMPARE(alertTitle(nav()->topDialog()), QStringLiteral("Link indisponível"));
        QVERIFY(m_share->shared.isEmpty());
    }
};

QTEST_MAIN(TestPaymentScreens)
#include "tst_PaymentScreens.moc"
