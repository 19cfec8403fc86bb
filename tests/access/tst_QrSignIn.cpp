// Signing in by showing the point of sale's QR code to the camera, through the whole
// application: MyApp offscreen with a camera that films pictures, the real settings file,
// and the sandbox payment server over verified TLS.
#include "access/Cryptography.h"
#include "access/LocalStorage.h"
#include "app/MyApp.h"
#include "camera/CameraPreview.h"
#include "camera/PictureCameraView.h"
#include "camera/QrFrameDecoder.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "platform/QtPreferenceStore.h"
#include "sandbox/SandboxServer.h"
#include "screens/login/LoginPage.h"
#include "screens/login/ScannerCodeButton.h"
#include "screens/login/ToggleSwitch.h"
#include "screens/qrscan/FlashButton.h"
#include "screens/qrscan/KeepConnected.h"
#include "screens/qrscan/QrScanPage.h"
#include "server/ServerCall.h"
#include "server/ServerSettings.h"
#include "ui/images/CustomNetworkImage.h"
#include "ui/page/PageAppBar.h"
#include "ui/widgets/ButtonWidget.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"

#include "CameraFrames.h"
#include "DialogProbe.h"
#include "LoopbackProbe.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>

namespace {
// The sandbox server accepts this code and answers with the shop name that the tests expect.
const QString padaria = QStringLiteral("PADARIA123");
// Used both to script the server's answer and to count sign-ins, so the two refer to the same
// endpoint.
const QString pointOfSalePath = QStringLiteral("/api/get-point-of-sale");

// Returns the text as it lies in the file, still encrypted, or nullopt when the key is absent. The
// first QSettings only supplies the file name; opening that file directly avoids the fallback to
// organization-wide settings that the name-based form has.
std::optional<QString> storedValue()
{
    const QString file =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(QtPreferenceStore::organization),
                  QString::fromLatin1(QtPreferenceStore::application))
            .fileName();
    QSettings s(file, QSettings::IniFormat);
    const QVariant v = s.value(LocalStorage::accessCodeKey);
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

void forgetStoredValue()
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(QtPreferenceStore::organization),
                QString::fromLatin1(QtPreferenceStore::application));
    s.clear();
    // Writes the removal out now, so that an application started afterwards does not find the old
    // code on disk.
    s.sync();
}
} // namespace

// One environment and one server serve the whole class, while each test starts its own MyApp
// through startApp and cleanup destroys it. Tests drive the application by mouse clicks and by
// pictures put before the camera, then look at the route stack, the dialogs, the settings file and
// the requests the server received.
class TestQrSignIn : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    // Members are destroyed in reverse order, so the application goes before the server it talks
    // to, and the environment goes last.
    std::unique_ptr<sandbox::SandboxServer> m_server;
    std::unique_ptr<MyApp> m_app;
    // Borrowed: ownership passes to the application in startApp, and cleanup clears the pointer
    // once the application is gone.
    PictureCameraView *m_camera = nullptr;

    // The application on a camera that films pictures, set up by `prepare` before it starts.
    void startApp(const std::function<void(PictureCameraView &)> &prepare = {})
    {
        auto camera = std::make_unique<PictureCameraView>();
        if (prepare)
            prepare(*camera);
        // Taken before the move below, which leaves `camera` empty.
        m_camera = camera.get();
        PlatformServices services;
        services.cameraView = std::move(camera);
        // The current settings are the sandbox address and certificate put in place by
        // initTestCase, so the server must be running before any application starts.
        m_app = std::make_unique<MyApp>(probingPort(m_server->port(), std::move(services)), ServerSettings::current());
        m_app->start();
    }

    Navigator &nav() { return m_app->navigator(); }
    QWidget *page() { return nav().currentPage(); }
    // Null whenever another page is current, which is why openScanScreen tests it before use.
    QrScanPage *scanPage() { return qobject_cast<QrScanPage *>(page()); }
    // Searched anew on each call, because the button comes and goes with the camera and the page
    // changes with the route. A null result is how the tests see that there is no button.
    QWidget *scanButton() { return page()->findChild<QWidget *>(QStringLiteral("scannerCodeButton")); }

    // From the login screen through "Scanear código" to the scan screen, filming.
    bool openScanScreen()
    {
        // The scan button joins the login screen once the screen has first been drawn.
        if (!QTest::qWaitFor([this] { return nav().currentRoute() == RouteNames::login && scanButton(); }, 10000))
            return false;
        QTest::mouseClick(scanButton(), Qt::LeftButton);
        // The route and the page must be right as soon as the click returns. Only the controller
        // is waited for, since the view hands it to the page later and filming must have begun
        // before a picture is shown.
        return nav().currentRoute() == RouteNames::qrScan && scanPage() && QTest::qWaitFor([this] {
                   return scanPage()->state().controller && m_camera->controller()->isFilming();
               });
    }

    // Looks only at pictures on the current page, so it has to be asked while that page is still
    // showing.
    bool pictureLoading()
    {
        for (const CustomNetworkImage *picture : page()->findChildren<CustomNetworkImage *>())
            if (picture->state() == CustomNetworkImage::State::Loading)
                return true;
        return false;
    }

    // Finds the code as plain text in the undecoded query. That works for the codes used here,
    // whose letters, digits and hyphen need no percent-encoding; a code with spaces or accents
    // would not be found.
    int signInRequests(const QString &code)
    {
        int n = 0;
        for (const auto &r : m_server->receivedRequests())
            if (r.path == pointOfSalePath && r.rawQuery.contains(code.toUtf8()))
                ++n;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        // Signal spies keep arguments as QVariant, and the two-code test reads ScannedCode back
        // out of one.
        qRegisterMetaType<ScannedCode>();
        setupSingletonClasses();
        m_server = std::make_unique<sandbox::SandboxServer>();
        QVERIFY(m_server->start());
        ServerSettings::setCurrent({m_server->address(), {m_server->certificate()}});
        // Pictures have their own list of extra certificates, so the server's certificate is given
        // here as well as in the settings above.
        CustomNetworkImage::setExtraCaCertificates({m_server->certificate()});
    }

    void init()
    {
        // A code remembered by an earlier test would otherwise still be in the real settings file
        // at the next start, and would spoil the check that nothing was stored.
        forgetStoredValue();
        m_server->clearReceivedRequests();
    }

    void cleanup()
    {
        // The home screen asks for the shop's logo as it appears. That request ends here, not
        // during the next test, whose requests it would join.
        if (m_app && nav().currentRoute() == RouteNames::home) {
            // The picture request may not have started yet; without this turn of the event loop,
            // the wait below could find nothing loading and end too early.
            QVERIFY(turnEventLoop());
            QTRY_VERIFY(!pictureLoading());
        }
        // Destroys the camera along with the application, so m_camera dangles until the next line.
        m_app.reset();
        m_camera = nullptr;
    }

    void scanButtonFollowsTheCamera()
    {
        startApp([](PictureCameraView &camera) { camera.setCameraPresent(false); });
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        auto *login = qobject_cast<LoginPage *>(page());
        QVERIFY(!scanButton());
        m_camera->setCameraPresent(true);
        // The first appearance is waited for, because the button is added only after the login
        // screen has been drawn.
        QTRY_VERIFY(scanButton());
        QVERIFY(scanButton()->isVisible());
        m_camera->setCameraPresent(false);
        // Checked without waiting: the button must be gone by the time setCameraPresent returns.
        QVERIFY(!scanButton());
        // The slot widget stays in the page and is merely hidden, so it can still be found by name
        // after its button has gone.
        QVERIFY(!login->findChild<QWidget *>(QStringLiteral("scanButtonSlot"))->isVisible());
        m_camera->setCameraPresent(true);
        // No wait this time. The screen has already been drawn, so the button must be back at once
        // for this click to have a target.
        QTest::mouseClick(scanButton(), Qt::LeftButton);
        QCOMPARE(nav().routeStack(), (QStringList{RouteNames::login, RouteNames::qrScan}));
    }

    void scannedCodeSignsInAndLandsOnHome()
    {
        startApp();
        QVERIFY(openScanScreen());
        // A QPointer, because the controller may be deleted when the scan screen goes; it then
        // reads as null instead of dangling.
        QPointer<PictureViewController> controller = m_camera->controller();
        // Attached before the picture is shown, so that a close during the change to the home
        // screen is counted.
        QSignalSpy closed(controller, &CameraViewController::streamClosed);
        m_camera->showPicture(PictureCameraView::qrPicture(padaria.toUtf8()));
        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
        // Home has replaced both the login and the scan screen, leaving nothing to go back to.
        QCOMPARE(nav().routeStack().size(), 1);
        QCOMPARE(nav().dialogCount(), 0);
        QVERIFY(m_app->user().accessCode == padaria);
        QCOMPARE(m_app->user().posName.value_or(QString()), QStringLiteral("Padaria Pão Dourado"));
        // Remembered (the switch is on by default), and the camera is released.
        QVERIFY(storedValue() == Cryptography::encryptAES(padaria));
        QCOMPARE(closed.size(), 1);
        // Either outcome counts as released: the view no longer has a controller, or the one it
        // has is disposed.
        QVERIFY(!m_camera->controller() || m_camera->controller()->isDisposed());
    }

    void twoCodesInARowStartOneSignInWithTheFirst()
    {
        startApp();
        QVERIFY(openScanScreen());
        // The server takes its time, so the second code is read while the first signs in.
        sandbox::ScriptedAnswer slow;
        slow.body = R"({"point_of_sales_name":"Padaria Pão Dourado","fantasy_name":"Pão Dourado"})";
        slow.delayMs = 3000;
        // Must be scripted before the picture appears, as the request goes out soon after the code
        // is read.
        m_server->scriptNext(pointOfSalePath, slow);
        QSignalSpy scans(m_camera->controller(), &CameraViewController::scanned);
        m_camera->showPicture(PictureCameraView::qrPicture(padaria.toUtf8()));
        // The open overlay shows that the first code has been taken and its sign-in is under way;
        // only then is the second picture shown.
        QTRY_VERIFY(nav().isOverlayOpen());
        QCOMPARE(dialogText(nav(), "loadingText"), QStringLiteral("Conectando..."));
        m_camera->showPicture(PictureCameraView::qrPicture("MERCADO456"));
        // Waits until the second code has really been read. Without this, the test could pass just
        // because the camera never got to it.
        QTRY_VERIFY(std::any_of(scans.cbegin(), scans.cend(), [](const QList<QVariant> &args) {
            return args.first().value<ScannedCode>().text == QStringLiteral("MERCADO456");
        }));
        // Confirms the overlap: the first sign-in was still running when the second code came in.
        QVERIFY(nav().isOverlayOpen());

        // The answer alone takes 3 seconds, so the limit is raised above the usual 5.
        QTRY_COMPARE_WITH_TIMEOUT(nav().currentRoute(), RouteNames::home, 10000);
        QVERIFY(m_app->user().accessCode == padaria);
        QCOMPARE(signInRequests(padaria), 1);
        QCOMPARE(signInRequests(QStringLiteral("MERCADO456")), 0);
    }

    void codeWithoutTextIsToldAndALaterCodeSignsIn()
    {
        startApp();
        QVERIFY(openScanScreen());
        m_camera->showPicture(PictureCameraView::binaryQrPicture());
        QTRY_COMPARE(dialogText(nav(), "alertTitle"), QStringLiteral("Não foi possível ler QR code!"));
        // A code without text must be turned down on the device, before any request is sent.
        QVERIFY(m_server->receivedRequests().isEmpty());
        // The alert is left open on purpose. The next code must be accepted behind it, and the
        // dialog count of 0 below shows that the alert went away without OK being pressed.
        m_camera->showPicture(PictureCameraView::qrPicture(padaria.toUtf8()));
        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
        QCOMPARE(nav().dialogCount(), 0);
        QVERIFY(m_app->user().accessCode == padaria);
    }

    void rememberSwitchOffSignsInWithoutRemembering()
    {
        startApp();
        QVERIFY(openScanScreen());
        ToggleSwitch *toggle = scanPage()->keepConnectedBox()->toggle();
        QVERIFY(toggle->isChecked());
        // Switched off before the picture is shown, since reading the code starts the sign-in with
        // no further step by the user.
        QTest::mouseClick(toggle, Qt::LeftButton);
        m_camera->showPicture(PictureCameraView::qrPicture(padaria.toUtf8()));
        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
        QVERIFY(m_app->user().accessCode == padaria);
        QCOMPARE(storedValue(), std::nullopt);
    }

    void wrongCodeShowsTheSignInAlertAndOkReturnsToLogin()
    {
        startApp();
        QVERIFY(openScanScreen());
        QPointer<PictureViewController> controller = m_camera->controller();
        m_camera->showPicture(PictureCameraView::qrPicture("CODIGO-ERRADO"));
        QTRY_COMPARE(dialogText(nav(), "alertTitle"), QStringLiteral("Erro ao validar código!"));
        QCOMPARE(dialogText(nav(), "alertSubtitle"), QStringLiteral("Código de acesso inválido."));
        QCOMPARE(nav().dialogCount(), 1);
        QCOMPARE(nav().currentRoute(), RouteNames::qrScan);
        // The code stays in front of the camera: no second sign-in, no second alert, however
        // many more frames of it are read and whatever they started has ended.
        QSignalSpy decoded(qobject_cast<CameraPreview *>(scanPage()->cameraView())->decoder(),
                           &QrFrameDecoder::frameDecoded);
        // The spy was created after the alert, so its three signals stand for three more decoded
        // frames of the same wrong code.
        QTRY_VERIFY_WITH_TIMEOUT(decoded.size() >= 3, 10000);
        // Order matters: frames first, then any requests they caused, then a turn of the event
        // loop in which a second alert could open. Only after that do the counts of 1 mean
        // anything.
        QTRY_COMPARE(ServerCall::requestsInFlight(), 0);
        QVERIFY(turnEventLoop());
        QCOMPARE(nav().dialogCount(), 1);
        QCOMPARE(signInRequests(QStringLiteral("CODIGO-ERRADO")), 1);

        QVERIFY(pressOk(nav()));
        // OK on this alert closes the scan screen too, unlike the flash and permission alerts,
        // which leave it open.
        QTRY_COMPARE(nav().routeStack(), QStringList{RouteNames::login});
        QCOMPARE(nav().dialogCount(), 0);
        QVERIFY(!m_app->user().isSignedIn());
        // By now the controller may be deleted or only disposed, and both are accepted.
        QTRY_VERIFY(!controller || controller->isDisposed());
        // Another visit reads again.
        QVERIFY(openScanScreen());
        m_camera->showPicture(PictureCameraView::qrPicture(padaria.toUtf8()));
        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
    }

    void voltarClosesTheScreenAndReleasesTheCamera()
    {
        startApp();
        QVERIFY(openScanScreen());
        QPointer<PictureViewController> controller = m_camera->controller();
        QSignalSpy closed(controller.data(), &CameraViewController::streamClosed);
        QSignalSpy scans(controller.data(), &CameraViewController::scanned);
        QCOMPARE(scanPage()->appBar()->title(), QStringLiteral("Voltar"));
        QTest::mouseClick(scanPage()->appBar()->backButton(), Qt::LeftButton);
        QCOMPARE(nav().routeStack(), QStringList{RouteNames::login});
        // The stream must have closed, exactly once, by the time the click on the back button
        // returns.
        QCOMPARE(closed.size(), 1);
        QVERIFY(!controller || !controller->isFilming());
        // Nothing more is read from it.
        m_camera->showPicture(PictureCameraView::qrPicture(padaria.toUtf8()));
        // That nothing was read can be judged only after a wait; checked straight away, the empty
        // spy would prove nothing.
        QVERIFY(outlastCameraFrames());
        QVERIFY(scans.isEmpty());
        QVERIFY(m_server->receivedRequests().isEmpty());
        QCOMPARE(nav().currentRoute(), RouteNames::login);

        // Leaving at once, before the camera view has handed its controller over.
        QTest::mouseClick(scanButton(), Qt::LeftButton);
        QCOMPARE(nav().currentRoute(), RouteNames::qrScan);
        // Taken from the camera itself, because the page may not have its controller yet.
        // openScanScreen is avoided here for the same reason: it waits for that hand-over.
        controller = m_camera->controller();
        QVERIFY(controller->isFilming());
        QSignalSpy closedEarly(controller.data(), &CameraViewController::streamClosed);
        QTest::mouseClick(scanPage()->appBar()->backButton(), Qt::LeftButton);
        QCOMPARE(nav().currentRoute(), RouteNames::login);
        // Waited for, unlike the close above, because a page left this early may release the
        // camera only after the click has returned.
        QTRY_COMPARE(closedEarly.size(), 1);
        QVERIFY(!controller || !controller->isFilming());
    }

    void flashThatIsNotThereIsTold()
    {
        startApp([](PictureCameraView &camera) { camera.setFlashSupported(false); });
        QVERIFY(openScanScreen());
        FlashButton *flash = scanPage()->flashButton();
        QTRY_VERIFY(flash->isVisible());
        QTest::mouseClick(flash, Qt::LeftButton);
        QTRY_COMPARE(dialogText(nav(), "alertTitle"), QStringLiteral("Este dispositivo não suporta flash!"));
        QVERIFY(pressOk(nav()));
        QTRY_COMPARE(nav().dialogCount(), 0);
        QCOMPARE(nav().currentRoute(), RouteNames::qrScan);
        // The button must show a definite "off": neither "on" after the failed click nor an
        // unknown state, which would be nullopt.
        QCOMPARE(flash->shownFlashOn(), std::optional<bool>(false));
    }

    void refusedCameraIsTold()
    {
        startApp([](PictureCameraView &camera) { camera.setPermissionGranted(false); });
        // openScanScreen cannot be used here, since it waits for filming and a refused camera
        // never starts.
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        QTRY_VERIFY(scanButton());
        QTest::mouseClick(scanButton(), Qt::LeftButton);
        QTRY_COMPARE(dialogText(nav(), "alertTitle"), QStringLiteral("É necessário permitir o uso da câmera!"));
        QCOMPARE(nav().currentRoute(), RouteNames::qrScan);
        QVERIFY(!m_camera->controller()->isFilming());
        QVERIFY(pressOk(nav()));
        QTRY_COMPARE(nav().dialogCount(), 0);
        // Dismissing the alert keeps the user on the scan screen, even though nothing is being
        // filmed.
        QCOMPARE(nav().currentRoute(), RouteNames::qrScan);
    }
};

// Creates a full QApplication, which the widgets and simulated mouse clicks need.
QTEST_MAIN(TestQrSignIn)
#include "tst_QrSignIn.moc"
