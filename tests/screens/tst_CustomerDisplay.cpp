// The customer display on a second screen of a two-screen offscreen platform, fed by charges
// taken against the sandbox payment server: its layouts, the states it follows, where it
// opens, what it keeps, its dialog, and the Pix copy-and-paste code of the operator's view.
#include "AwaitTask.h"
#include "EventWaits.h"
#include "QrRead.h"
#include "Find.h"
#include "GuiHost.h"
#include "SteppedTicks.h"
#include "TestEnvironment.h"

#include "platform/PlatformServices.h"
#include "platform/QtPreferenceStore.h"
#include "qrcode/QrCodeMatrix.h"
#include "sandbox/SandboxServer.h"
#include "screens/customer/CustomerDisplay.h"
#include "screens/customer/CustomerDisplayDialog.h"
#include "screens/customer/CustomerFeed.h"
#include "screens/customer/CustomerLayout.h"
#include "screens/customer/CustomerScreen.h"
#include "screens/home/HomePage.h"
#include "screens/home/SidebarXController.h"
#include "screens/login/ToggleSwitch.h"
#include "screens/payment/NewPaymentPage.h"
#include "screens/payment/PaymentConfirmVerification.h"
#include "screens/payment/PaymentPage.h"
#include "screens/payment/QrCodeImage.h"
#include "server/ServerSettings.h"
#include "ui/page/FutureBuilderRespost.h"
#include "ui/page/PageAppBar.h"
#include "ui/page/PageBaseStructure.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/NoticeBanner.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

namespace {
using Phase = CustomerScene::Phase;
using Mode = CustomerDisplayChoice::Mode;

// Access code openPayments() signs in with. The trade name below is handed to the feed by hand in
// signedIn(), so the scenes are compared with this constant and not with what the server holds.
const QString padaria = QStringLiteral("PADARIA123");
const QString tradeName = QStringLiteral("Pão Dourado");
// Has to match the "name" of the second screen in the configuration main() writes, accent
// included; initTestCase() stops the run if no screen carries it.
const QString secondScreen = QStringLiteral("Balcão");

// Exact match on the name, null when there is none. The screen belongs to Qt, so callers must not
// delete it.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// A plausible BR Code, as long as the sandbox's.
QString sampleCode()
{
    // The two literals join into one string with no break. It only feeds the layout rows, for the
    // text and the QR code to have a realistic length; the charges in the other tests get their
    // codes from the sandbox.
    return QStringLiteral("00020101021226580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-426655440000"
                          "52040000530398654041.005802BR5913Pao Dourado 16009Sao Paulo62070503***6304ABCD");
}
} // namespace

// One sandbox server serves the whole run, while the customer display is made anew in init() and
// the operator's window in openPayments(), for the tests that need one. Charges made through the
// operator's pages reach the display through the shared CustomerFeed, so the tests compare the
// feed's scene, the customer's window and the server with one another. Time is under the tests'
// control: m_now is the clock and m_ticks the ticks of the latest payment verification.
class TestCustomerDisplay : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<sandbox::SandboxServer> m_server;
    std::unique_ptr<GuiHost> m_host;
    std::unique_ptr<CustomerDisplay> m_display;
    // The navigator is given this object's address, so it has to outlive m_host. As a member it
    // does: cleanup() drops the host after each test.
    PlatformServices m_services;
    // Set by the timing factory to the ticks it made last. The verification owns them, and the
    // QPointer turns null when they are destroyed, so a test checks it before stepping.
    QPointer<SteppedTicks> m_ticks;
    // Milliseconds on the clock that verifications read. The factory sets it back to 0 for each
    // new one; a test lets time pass by assigning to it.
    qint64 m_now = 0;

    // One feed for the whole process: what one test leaves in it the next would see, which is why
    // cleanup() signs it out.
    CustomerFeed &feed() { return CustomerFeed::current(); }

    // The operator's home screen on the first screen, signed in, on "Pagamentos".
    NewPaymentPage *openPayments()
    {
        // The access code and the services are in place before the HomePage is made and set, so
        // pages find them from the start. Assigning here also destroys a host left from an earlier
        // call.
        m_host = std::make_unique<GuiHost>(QSize(800, 600));
        m_host->user().accessCode = padaria;
        m_host->navigator()->setServices(&m_services);
        auto *home = new HomePage;
        m_host->setPage(home);
        if (!m_host->show())
            return nullptr;
        // This is what takes the feed from SignedOut to Idle.
        feed().signedIn(tradeName, QString());
        // Entry 1 is "Pagamentos". If another kind of page were there, the cast on the next line
        // would give null, and the callers that check it would stop.
        home->controller()->selectIndex(1);
        return qobject_cast<NewPaymentPage *>(home->currentPage());
    }

    // A charge of `digits` centavos started from the form, as the operator types it.
    PaymentPage *startCharge(NewPaymentPage *page, const QString &digits)
    {
        page->openForm(digits);
        // Return goes to whatever widget holds the focus, so the form must have focused its field
        // by now. No focus widget means no charge, and null comes back.
        QWidget *field = QApplication::focusWidget();
        if (!field)
            return nullptr;
        QTest::keyClick(field, Qt::Key_Return);
        return page->paymentView();
    }

    // Fetches the payer's page and returns the Pix code printed in its textarea, or an empty
    // string if there is none. It gives the tests the server's own copy of the code, to compare
    // with what the screens show.
    QString payerPageCode(const QString &link)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(link)};
        // A copy of the default TLS settings, with the sandbox's certificate added as an authority
        // for this request alone. Without it the handshake with the sandbox would fail
        // verification.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(m_server->certificate());
        request.setSslConfiguration(tls);
        QNetworkReply *reply = manager.get(request);
        // The manager lives only as long as this call, so the answer must be complete and read
        // before returning.
        waitUntil([reply] { return reply->isFinished(); });
        const QString html = QString::fromUtf8(reply->readAll());
        reply->deleteLater();
        // The pattern skips the tag's attributes and captures the text up to the next "<". The
        // captured text is still HTML, so it goes through a document fragment to undo entities:
        // "a&amp;b" becomes "a&b".
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("<textarea[^>]*>([^<]*)</textarea>")).match(html);
        return match.hasMatch() ? QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText() : QString();
    }

private Q_SLOTS:
    // Runs once, before the tests; if a check fails here, Qt Test runs none of them. The server
    // has to be started before its address goes into the settings.
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        registerApplicationFonts();
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QVERIFY(screenNamed(secondScreen));
        m_server = std::make_unique<sandbox::SandboxServer>();
        QVERIFY(m_server->start());
        ServerSettings::setCurrent({m_server->address(), {m_server->certificate()}});
        // Each verification made from now on gets its own stepped ticks and a clock at 0, so no
        // test waits two real minutes. The factory keeps this object's pointer, which is good for
        // the whole run because main() holds the object.
        PaymentConfirmVerification::setTimingFactory([this] {
            auto ticks = std::make_unique<SteppedTicks>();
            // Taken before the move into Timing, since the unique_ptr is null afterwards.
            m_ticks = ticks.get();
            m_now = 0;
            return PaymentConfirmVerification::Timing{std::move(ticks), [this] { return m_now; }};
        });
    }

    void init()
    {
        // Runs before each test and each data row. The null is the preference store: the displays
        // made here have none, and only keepsTheChoiceAcrossStarts() passes real ones.
        m_display = std::make_unique<CustomerDisplay>(feed(), nullptr);
        m_display->choose({Mode::Screen, secondScreen});
    }

    void cleanup()
    {
        // The pages go first, while the display and the server are still there. Signing the feed
        // out last makes the next test begin in SignedOut, whatever the pages reported as they
        // closed. A failed check returns from the test at once, so this work belongs here and not
        // at the end of the tests.
        m_host.reset();
        m_display.reset();
        feed().signedOut();
        m_server->clearScripts();
    }

    // Every element of every state lies inside the screen and apart from the others, in
    // landscape and portrait; the QR code keeps its quiet zone at a whole scale.
    void layoutsKeepEveryElementApartAndInside_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("phase");
        // Four sizes by six phases make 24 rows. The phase travels as an int and is cast back in
        // the test; the row name, such as "600x1024 phase N", tells which combination failed.
        for (const QSize size : {QSize(1024, 600), QSize(600, 1024), QSize(1920, 1080), QSize(800, 480)})
            for (const Phase phase :
                 {Phase::SignedOut, Phase::Idle, Phase::Creating, Phase::Charging, Phase::Waiting, Phase::Paid})
                QTest::addRow("%dx%d phase %d", size.width(), size.height(), int(phase)) << size << int(phase);
    }
    void layoutsKeepEveryElementApartAndInside()
    {
        QFETCH(QSize, size);
        QFETCH(int, phase);
        CustomerScene scene;
        scene.phase = Phase(phase);
        // A long name and a large value, to press on the one-line checks below; the 600-pixel-wide
        // portrait screen leaves them the least width.
        scene.tradeName = QStringLiteral("Padaria e Confeitaria Pão Dourado do Bairro");
        scene.valueText = QStringLiteral("R$\u00A012.345,67");
        scene.pixCode = sampleCode();
        const CustomerLayout layout = CustomerLayout::compute(size, scene, 2.66);
        const QList<QRect> boxes = layout.boxes();
        // Starts at (0, 0), as the layout's boxes do. QRect::contains() is false for a null
        // rectangle, so boxes() must leave out the elements a phase does not use.
        const QRect screen(QPoint(), size);
        for (int i = 0; i < boxes.size(); ++i) {
            QVERIFY2(screen.contains(boxes.at(i)), qPrintable(QStringLiteral("box %1 leaves the screen").arg(i)));
            // Starting at i + 1 compares each pair once: four boxes need six comparisons. Boxes
            // that merely touch pass, since rectangles at x 0–9 and 10–19 share no pixel.
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!boxes.at(i).intersects(boxes.at(j)),
                         qPrintable(QStringLiteral("boxes %1, %2").arg(i).arg(j)));
        }
        // True when the text fits the box on a single line in the font the layout chose. An empty
        // box fails, so a missing element is caught here too.
        auto fitsOneLine = [](const QRect &box, const QFont &font, const QString &text) {
            return !box.isEmpty() && QFontMetrics(font).horizontalAdvance(text) <= box.width() &&
                   QFontMetrics(font).height() <= box.height();
        };
        switch (Phase(phase)) {
        case Phase::SignedOut:
            // Signed out, the logo stands alone: any extra box, even one well placed, fails the
            // comparison.
            QCOMPARE(boxes, QList<QRect>{layout.logo});
            break;
        case Phase::Idle:
            QVERIFY(fitsOneLine(layout.title, layout.titleFont, scene.tradeName));
            QVERIFY(fitsOneLine(layout.headline, layout.headlineFont, CustomerLayout::payWithPix));
            QVERIFY(!layout.logo.isEmpty());
            break;
        case Phase::Creating:
            QVERIFY(!layout.loading.isEmpty());
            QVERIFY(fitsOneLine(layout.value, layout.valueFont, scene.valueText));
            break;
        case Phase::Charging:
        // Both phases show value, code text and QR code in the same way. Only the status differs:
        // the time left while charging, a fixed sentence while waiting.
        case Phase::Waiting: {
            QVERIFY(fitsOneLine(layout.value, layout.valueFont, scene.valueText));
            QVERIFY(
                fitsOneLine(layout.status, layout.statusFont,
                            Phase(phase) == Phase::Waiting ? CustomerLayout::awaitingPayment : QStringLiteral("2:00")));
            // Measures the height the code needs when wrapped to the box's width. INT_MAX leaves
            // the height open, so the result is the true need and not one cut to the box; the
            // flags are the layout's own, so the wrapping is the same.
            const QRect needed = QFontMetrics(layout.pixCodeFont)
                                     .boundingRect(QRect(0, 0, layout.pixCode.width(), INT_MAX),
                                                   CustomerLayout::pixCodeFlags, scene.pixCode);
            QVERIFY(!layout.pixCode.isEmpty() && needed.height() <= layout.pixCode.height());
            // The encoded picture has one pixel per module, so its width is the module count.
            const QImage modules = QrCodeMatrix::encode(scene.pixCode);
            const int ppm = QrCodeMatrix::pixelsPerModule(modules.width(), layout.qr.width());
            QVERIFY(ppm >= 3);
            // The quiet zone counts twice, once for each side. With 57 modules and a quiet zone of
            // 4, say, 3 pixels per module would take (57 + 8) × 3 = 195 pixels of the box.
            QVERIFY((modules.width() + 2 * QrCodeMatrix::quietZoneModules) * ppm <= layout.qr.width());
            break;
        }
        case Phase::Paid:
            QVERIFY(!layout.icon.isEmpty());
            QVERIFY(fitsOneLine(layout.headline, layout.headlineFont, CustomerLayout::paymentConfirmed));
            QVERIFY(fitsOneLine(layout.value, layout.valueFont, scene.valueText));
            break;
        }
    }

    void timeLeftReadsAsMinutesAndSeconds_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full") << qint64(120'000) << QStringLiteral("2:00");
        // Part of a second counts as a whole one: 119,001 ms is 120 s, while 119,000 ms is exactly
        // 119 s and reads "1:59". So "0:00" is not shown while even one millisecond is left.
        QTest::newRow("rounded up") << qint64(119'001) << QStringLiteral("2:00");
        QTest::newRow("just under") << qint64(119'000) << QStringLiteral("1:59");
        QTest::newRow("seconds padded") << qint64(65'000) << QStringLiteral("1:05");
        QTest::newRow("last ms") << qint64(1) << QStringLiteral("0:01");
        // A late tick can bring a negative time; it is held at zero.
        QTest::newRow("over") << qint64(-5) << QStringLiteral("0:00");
    }
    void timeLeftReadsAsMinutesAndSeconds()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, shown);
        QCOMPARE(CustomerLayout::timeLeftText(ms), shown);
    }

    // A charge taken on the operator's window, followed on the customer's screen until it
    // is paid and the display goes back to idle.
    void followsAChargeUntilPaid()
    {
        CustomerScreen *customer = m_display->screenWindow();
        QVERIFY(customer);
        QScreen *second = screenNamed(secondScreen);
        // The window system applies the geometry in its own time, hence the retry. By main()'s
        // configuration this is 1024 × 600 at x 1280.
        QTRY_COMPARE(customer->geometry(), second->geometry());
        QVERIFY(customer->isFullScreen());
        QVERIFY(customer->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(customer->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QCOMPARE(feed().scene().phase, Phase::SignedOut);

        NewPaymentPage *payments = openPayments();
        QVERIFY(payments);
        QCOMPARE(feed().scene().phase, Phase::Idle);
        QCOMPARE(feed().scene().tradeName, tradeName);

        PaymentPage *view = startCharge(payments, QStringLiteral("1234"));
        QVERIFY(view);
        // Compared without a retry: the feed must already say Creating when startCharge() returns,
        // before the server has answered.
        QCOMPARE(feed().scene().phase, Phase::Creating);
        QCOMPARE(feed().scene().valueText, QStringLiteral("R$\u00A012,34"));
        QVERIFY(!customer->currentLayout().loading.isEmpty());

        // The answer brings the code and the link. The optionals read below, linkPayment and id,
        // hold values only from here on.
        QTRY_COMPARE(feed().scene().phase, Phase::Charging);
        // One code everywhere: the operator's picture, the customer's screen, the payer page.
        const QString operatorsCode = view->qrCode()->pixCode();
        QVERIFY(!operatorsCode.isEmpty());
        QCOMPARE(readQr(view->qrCode()->image()), operatorsCode);
        // The whole window is rendered and the code read back from the picture, so this also
        // covers its scale, contrast and quiet zone as drawn.
        QCOMPARE(readQr(customer->grab().toImage()), operatorsCode);
        QCOMPARE(payerPageCode(*view->payment()->linkPayment), operatorsCode);
        QVERIFY(customer->pixelsPerModule() >= 3);
        QCOMPARE(customer->statusText(), QStringLiteral("2:00"));
        // The operator keeps the keyboard.
        QVERIFY(m_host->window()->isActiveWindow() || !customer->isActiveWindow());

        // The time left follows the operator's countdown.
        m_now = 61'500;
        QTRY_COMPARE(customer->statusText(), QStringLiteral("0:59"));
        // The clock moves first and the tick follows, since it is the tick that lets the
        // verification see that the countdown is over. The phase is compared right after, so the
        // change happens within step().
        m_now = PaymentConfirmVerification::countdownMs;
        QVERIFY(m_ticks);
        m_ticks->step(1);
        QCOMPARE(feed().scene().phase, Phase::Waiting);
        QCOMPARE(customer->statusText(), CustomerLayout::awaitingPayment);
        // The code stays readable after the countdown, for a customer who is slow to pay.
        QCOMPARE(readQr(customer->grab().toImage()), operatorsCode);

        // Connected before the charge is marked paid, so the signal cannot be missed and a second
        // one would be counted.
        QSignalSpy confirmed(&feed(), &CustomerFeed::paymentConfirmed);
        QVERIFY(m_server->markPaid(*view->payment()->id));
        // The server knows of the payment already; pressing the button makes the operator's page
        // ask for it.
        QTest::mouseClick(view->verification()->verifyButton(), Qt::LeftButton);
        QTRY_COMPARE(feed().scene().phase, Phase::Paid);
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed.first().at(0).toString(), QStringLiteral("R$\u00A012,34"));
        QCOMPARE(confirmed.first().at(1).toString(), tradeName);
        QVERIFY(feed().confirmationPending());
        // The operator's "OK" does not cut the confirmation short; its time does.
        view->onPaymentFinished();
        QCOMPARE(feed().scene().phase, Phase::Paid);
        // Stands in for the end of the confirmation's time, so the test need not wait for it.
        feed().endConfirmation();
        QCOMPARE(feed().scene().phase, Phase::Idle);
        QCOMPARE(customer->statusText(), QString());
    }

    // A refused charge, a charge left with the back arrow, a new charge during the
    // confirmation, a charge opened from the history, and signing out.
    void goesIdleWhenTheChargeEnds()
    {
        NewPaymentPage *payments = openPayments();
        QVERIFY(payments);
        // In centavos, R$ 100.000,01, an amount the sandbox refuses. The display must not stay in
        // Creating once the error shows.
        PaymentPage *refused = startCharge(payments, QStringLiteral("10000001"));
        QVERIFY(refused);
        QTRY_COMPARE(refused->result()->view(), FutureBuilderRespost::View::Error);
        QCOMPARE(feed().scene().phase, Phase::Idle);
        refused->frame()->appBar()->backButton()->click();
        // startCharge() returns the page's current payment view, so the refused one must be gone
        // before the next charge starts.
        QTRY_VERIFY(!payments->paymentView());

        PaymentPage *left = startCharge(payments, QStringLiteral("500"));
        QVERIFY(left);
        QTRY_COMPARE(feed().scene().phase, Phase::Charging);
        left->frame()->appBar()->backButton()->click();
        QTRY_COMPARE(feed().scene().phase, Phase::Idle);

        PaymentPage *paid = startCharge(payments, QStringLiteral("700"));
        QTRY_COMPARE(feed().scene().phase, Phase::Charging);
        // Called directly, without paying on the server: this part is about the display alone.
        paid->onPaymentFinished();
        QCOMPARE(feed().scene().phase, Phase::Paid);
        QPointer<PaymentPage> gone(paid);
        paid->frame()->appBar()->backButton()->click();
        QTRY_VERIFY(!payments->paymentView());
        // Qt deletes objects given to deleteLater() when it handles their deferred-delete events.
        // Sending those now makes sure the page is destroyed before the next checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
        // Leaving a charge that is still open makes the display idle, as above, but destroying a
        // page whose charge was paid must leave the confirmation up.
        QCOMPARE(feed().scene().phase, Phase::Paid);
        QVERIFY(startCharge(payments, QStringLiteral("800")));
        QCOMPARE(feed().scene().phase, Phase::Creating);
        // The new charge ends the confirmation early; were it still pending, its end could later
        // send the display to idle in the middle of this charge.
        QVERIFY(!feed().confirmationPending());
        QTRY_COMPARE(feed().scene().phase, Phase::Charging);

        // The history's charges show no QR code: the display stays idle for them.
        m_host->setPage(new QWidget);
        QTRY_COMPARE(feed().scene().phase, Phase::Idle);
        auto pending = std::make_shared<Payment>();
        pending->id = 1002;
        pending->value = QStringLiteral("R$\u00A045,90");
        pending->status = QStringLiteral("pending");
        m_host->setPage(new PaymentPage(pending));
        QCOMPARE(feed().scene().phase, Phase::Idle);

        feed().signedOut();
        QCOMPARE(feed().scene().phase, Phase::SignedOut);
        // The name goes with the session, so the next operator's display cannot show it. cleanup()
        // signs out once more, which must do no harm.
        QCOMPARE(feed().scene().tradeName, QString());
    }

    // "Copiar código Pix" copies the code read from the picture; a picture without a
    // readable code offers no such action.
    void copiesThePixCodeOnlyWhenThePictureHoldsOne()
    {
        NewPaymentPage *payments = openPayments();
        PaymentPage *view = startCharge(payments, QStringLiteral("990"));
        QVERIFY(view);
        // The button comes with the picture, once the server has answered.
        QTRY_VERIFY(view->copyPixCodeButton());
        // Emptied first, so that text left from before cannot pass for the copied code.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(view->copyPixCodeButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), view->qrCode()->pixCode());
        QCOMPARE(QGuiApplication::clipboard()->text(), payerPageCode(*view->payment()->linkPayment));
        auto *notice = m_host->window()->findChild<NoticeBanner *>();
        QVERIFY(notice);
        QCOMPARE(notice->text(), PaymentPage::pixCodeCopiedNotice);
        QVERIFY(view->shareButton()); // the link is still shared as before

        // A valid PNG with nothing on it: it decodes as a picture, which lets the test tell
        // "shown" from "holds a code".
        QImage blank(120, 120, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        blank.save(&buffer, "PNG");
        // No status is set, unlike the history's charge in goesIdleWhenTheChargeEnds(), and the QR
        // picture is shown for this one.
        auto plain = std::make_shared<Payment>();
        plain->id = 77;
        plain->value = QStringLiteral("R$\u00A01,00");
        plain->qrCodeBase64 = QString::fromLatin1(png.toBase64());
        auto *page = new PaymentPage(plain);
        m_host->setPage(page);
        // Shown with an empty code is a state of its own: sharing stays, copying goes. There is no
        // retry, so the page settles this as it is made and set.
        QCOMPARE(page->qrCode()->state(), QrCodeImage::State::Shown);
        QVERIFY(page->qrCode()->pixCode().isEmpty());
        QVERIFY(page->shareButton());
        QVERIFY(!page->copyPixCodeButton());
    }

    // Where the display opens, and what unplugging and plugging its screen back does.
    void opensWhereChosenAndFollowsItsScreen()
    {
        QScreen *second = screenNamed(secondScreen);
        QVERIFY(m_display->screenWindow());
        QCOMPARE(m_display->shownOn(), second);

        QScreen *operators = screenNamed(QStringLiteral("Operador"));
        // The display is told directly, while the platform keeps both screens. The pointers
        // therefore stay good, and the same screen can be "plugged in" again below.
        m_display->screenRemoved(operators);
        QVERIFY(m_display->screenWindow()); // another screen went away
        m_display->screenRemoved(second);
        QVERIFY(!m_display->screenWindow());
        // The arrival of a screen other than the chosen one must not open the display there.
        m_display->screenAdded(operators);
        QVERIFY(!m_display->screenWindow());
        m_display->screenAdded(second);
        QVERIFY(m_display->screenWindow());
        QTRY_COMPARE(m_display->screenWindow()->geometry(), second->geometry());

        m_display->choose({Mode::Window, {}});
        // Fetched again, because a pointer taken before choose() may belong to the window that was
        // closed.
        CustomerScreen *window = m_display->screenWindow();
        QVERIFY(window && !window->isFullScreen());
        QVERIFY(window->isVisible());
        QVERIFY(!(window->windowFlags() & Qt::FramelessWindowHint));
        // Qt quits when the last window with this attribute closes. Without it, the customer's
        // window cannot keep the program running after the operator's is closed.
        QVERIFY(window->testAttribute(Qt::WA_QuitOnClose) == false);
        // Closing it with the window manager only hides it.
        window->close();
        QVERIFY(m_display->screenWindow());
        // A default-made choice means off: the window is gone, not just hidden as after close().
        m_display->choose({});
        QVERIFY(!m_display->screenWindow());
        // A chosen screen that is not there opens nothing until it comes.
        m_display->choose({Mode::Screen, QStringLiteral("Projetor")});
        QVERIFY(!m_display->screenWindow());
    }

    // The choice and the sound switch are kept under keys of their own, and come back.
    void keepsTheChoiceAcrossStarts()
    {
        QtPreferenceStore store;
        awaitTask(store.open());
        // A value under someone else's key, read back at the end to show that the display's writes
        // leave it alone.
        awaitTask(store.write(QStringLiteral("accessCode"), QStringLiteral("segredo")));
        {
            CustomerDisplay display(feed(), &store);
            awaitTask(display.restore());
            // Nothing is stored yet, so restore() must leave the defaults: no display, sound on.
            QCOMPARE(display.choice(), CustomerDisplayChoice{});
            QVERIFY(display.soundEnabled());
            display.choose({Mode::Screen, secondScreen});
            display.setSoundEnabled(false);
            // Writes finish later than the calls that ask for them. The sound is set after the
            // choice, so waiting for it means waiting for the later change before the block
            // destroys the display.
            QTRY_COMPARE(store.read(CustomerDisplay::soundKey), std::optional<QString>(QStringLiteral("off")));
        }
        QtPreferenceStore reopened;
        // The second start: a new store and a new display, with nothing carried over in memory.
        // This store is not opened by hand, so restore() has to see to it before reading.
        CustomerDisplay display(feed(), &reopened);
        awaitTask(display.restore());
        QCOMPARE(display.choice(), (CustomerDisplayChoice{Mode::Screen, secondScreen}));
        QVERIFY(!display.soundEnabled());
        // Restoring applies the choice as choose() would: the window opens, not just the setting.
        QVERIFY(display.screenWindow());
        QCOMPARE(reopened.read(QStringLiteral("accessCode")), std::optional<QString>(QStringLiteral("segredo")));

        for (const QString &text : {QStringLiteral("off"), QStringLiteral("window"), QStringLiteral("screen:HDMI-1"),
                                    QStringLiteral("screen:"), QStringLiteral("???")}) {
            const CustomerDisplayChoice choice = CustomerDisplayChoice::fromText(text);
            // Text to choice and back. "screen:HDMI-1" returns unchanged though no such screen is
            // connected; a screen without a name and an unknown word both fall back to "off".
            QCOMPARE(choice.toText(),
                     text == QStringLiteral("screen:") || text == QStringLiteral("???") ? QStringLiteral("off") : text);
        }
    }

    // The side menu's entry opens the dialog without moving the selection; the dialog lists
    // the screens, "Janela" and "Desligada" and applies a choice at once.
    void theDialogChoosesAndTheMenuOpensIt()
    {
        NewPaymentPage *payments = openPayments();
        QVERIFY(payments);
        auto *home = qobject_cast<HomePage *>(m_host->navigator()->currentPage());
        QVERIFY(home);
        // Replaces the display from init() with one that is given the operator's window, which
        // exists only after openPayments(). The new object starts without a choice, so the second
        // screen is chosen again.
        m_display = std::make_unique<CustomerDisplay>(feed(), nullptr, m_host->window());
        m_display->choose({Mode::Screen, secondScreen});
        QTest::mouseClick(find<QWidget>(home, "menuCustomerDisplay"), Qt::LeftButton);
        // Still the entry openPayments() selected, "Pagamentos".
        QCOMPARE(home->controller()->selectedIndex(), 1);
        QWidget *top = m_host->navigator()->topDialog();
        QVERIFY(top);
        auto *dialog = top->findChild<CustomerDisplayDialog *>();
        QVERIFY(dialog);
        // Each screen by name and size; the operator's own is not offered.
        QScreen *operators = m_host->window()->screen();
        const QList<QScreen *> screens = QGuiApplication::screens();
        // One choice for each screen, then "Janela" and "Desligada": with two screens, indexes 0
        // and 1 are the screens, 2 the window and 3 off. The fixed indexes below rely on
        // initTestCase() having found exactly two.
        QCOMPARE(dialog->choices().size(), screens.size() + 2);
        for (int i = 0; i < screens.size(); ++i) {
            const bool own = screens.at(i) == operators;
            const QString name = screens.at(i)->name() + (own ? CustomerDisplayDialog::operatorSuffix : QString());
            QCOMPARE(dialog->choices().at(i)->text(), CustomerDisplayDialog::screenLabel(name, screens.at(i)->size()));
            QCOMPARE(dialog->choices().at(i)->isEnabled(), !own);
            QCOMPARE(dialog->choices().at(i)->isChecked(), screens.at(i)->name() == secondScreen);
        }
        QCOMPARE(dialog->choices().at(2)->text(), CustomerDisplayDialog::windowChoice);
        QCOMPARE(dialog->choices().at(3)->text(), CustomerDisplayDialog::offChoice);

        QTest::mouseClick(dialog->choices().at(2), Qt::LeftButton);
        // Read right after the click: there is no button to confirm the choice.
        QCOMPARE(m_display->choice().mode, Mode::Window);
        dialog->choices().at(3)->setFocus();
        QTest::keyClick(dialog->choices().at(3), Qt::Key_Return);
        QCOMPARE(m_display->choice().mode, Mode::Off);
        QVERIFY(!m_display->screenWindow());
        QVERIFY(dialog->soundSwitch()->isChecked());
        QTest::mouseClick(dialog->soundSwitch(), Qt::LeftButton);
        QVERIFY(!m_display->soundEnabled());
    }
};

// Written by hand because the platform and its screens must be set in the environment before
// QApplication is constructed, which is when Qt reads them.
int main(int argc, char *argv[])
{
    // Two screens side by side: the operator's and the customer's.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // Written as the source file's UTF-8 bytes, so "Balcão" matches the constant above. The second
    // screen starts at x 1280, where the first one ends, so they do not overlap.
    file.write(R"({"screens": [
        {"name": "Operador", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "Balcão", "x": 1280, "y": 0, "width": 1024, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    // Flushes the text to disk before the platform plugin reads it.
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    QApplication app(argc, argv);
    // Made after the application, so it is destroyed first, and its windows with it: widgets must
    // not outlive QApplication.
    TestCustomerDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CustomerDisplay.moc"
