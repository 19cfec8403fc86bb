// The QR scan screen on a camera that films pictures: which code starts the sign-in and
// with what, the alerts, the flash and camera-switch buttons, and where everything is drawn.
#include "camera/CameraPreview.h"
#include "camera/PictureCameraView.h"
#include "camera/QrFrameDecoder.h"
#include "screens/login/ToggleSwitch.h"
#include "screens/qrscan/FlashButton.h"
#include "screens/qrscan/FlipCamera.h"
#include "screens/qrscan/KeepConnected.h"
#include "screens/qrscan/QrScanPage.h"
#include "ui/page/PageAppBar.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"

#include "CameraFrames.h"
#include "DialogProbe.h"
#include "GuiHost.h"

#include <QSignalSpy>
#include <QPointer>
#include <QTest>

namespace {
// One call of the page's sign-in callback as it was received. The calls are collected in a list,
// so a test can check how many there were as well as what each carried.
struct SignInCall {
    QString code;
    bool keepConnected;
};
} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so the host and
// the camera are built anew while this object and its plain members live on through the whole run.
class TestQrScanPage : public QObject {
    Q_OBJECT
    std::unique_ptr<GuiHost> m_host;
    std::unique_ptr<PictureCameraView> m_camera;
    // Not owned here: open() hands the page to the host, so the pointer is only good between
    // open() and cleanup().
    QrScanPage *m_page = nullptr;
    QList<SignInCall> m_calls;

    // Opens the screen on the fake camera (or on none) and waits until it is filming.
    void open(CameraView *camera, QSize size = QSize(800, 600))
    {
        m_host = std::make_unique<GuiHost>(size);
        m_page = new QrScanPage(
            nullptr,
            [this](const QString &code, bool keep) {
                m_calls.append({code, keep});
            },
            camera);
        m_host->setPage(m_page);
        // A failed QVERIFY leaves open() only. The failure is recorded, but the calling test goes
        // on with its next line.
        QVERIFY(m_host->show());
    }

    bool waitUntilFilming()
    {
        // The controller is checked first because it can still be null while the page starts up.
        // On a timeout this returns false, which is why callers wrap it in QVERIFY.
        return QTest::qWaitFor([this] { return m_camera->controller() && m_camera->controller()->isFilming(); });
    }

    // Needs a page whose camera view is a CameraPreview, since the result of the cast is used
    // without a null check.
    QrFrameDecoder *decoder() { return qobject_cast<CameraPreview *>(m_page->cameraView())->decoder(); }

    QString topAlert() { return alertTitle(*m_host->navigator()); }

    // Waits until the decoder has looked at `frames` more frames of the current picture.
    bool decodeMore(int frames)
    {
        // The spy counts from its creation, so frames decoded before the call do not count. Call
        // showPicture() first, then this.
        QSignalSpy decoded(decoder(), &QrFrameDecoder::frameDecoded);
        // At least, not exactly: several frames may be decoded between two looks at the spy.
        return QTest::qWaitFor([&decoded, frames] { return decoded.size() >= frames; }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerApplicationFonts();
        // QSignalSpy keeps signal arguments as QVariant, so the type of the scanned signal's
        // argument has to be known to the meta-type system before a spy records it.
        qRegisterMetaType<ScannedCode>();
    }

    void init()
    {
        m_calls.clear();
        m_camera = std::make_unique<PictureCameraView>();
    }

    void cleanup()
    {
        // The host goes before the camera because the page was given a bare pointer to that
        // camera. Left to the destructor, the members would go in reverse order of declaration,
        // camera first.
        m_host.reset();
        m_camera.reset();
    }

    void firstCodeWithTextSignsInExactlyAsReadOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("switchOffBefore");
        // The outer spaces must reach the callback, so trimming the text anywhere on the way fails
        // this row.
        QTest::newRow("spaces kept") << QStringLiteral(" PADARIA123 ") << false;
        // Accents show up a wrong text encoding, and the &, + and = would change if the text were
        // escaped as in a URL.
        QTest::newRow("accents, remember off") << QStringLiteral("café & pão+1=2") << true;
    }

    void firstCodeWithTextSignsInExactlyAsReadOnce()
    {
        QFETCH(QString, text);
        QFETCH(bool, switchOffBefore);
        open(m_camera.get());
        QVERIFY(waitUntilFilming());
        QCOMPARE(m_camera->controller()->resumeCalls(), 1);
        ToggleSwitch *toggle = m_page->keepConnectedBox()->toggle();
        QVERIFY(toggle->isChecked());
        if (switchOffBefore)
            QTest::mouseClick(toggle, Qt::LeftButton);
        // The switch starts on, so the row with one click expects false and the row without a
        // click expects true.
        QCOMPARE(m_page->state().keepConnected, !switchOffBefore);

        m_camera->showPicture(PictureCameraView::qrPicture(text.toUtf8()));
        QTRY_COMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().code, text);
        QCOMPARE(m_calls.first().keepConnected, !switchOffBefore);
        QVERIFY(m_page->state().loginStarted);

        // Moving the switch now, and another code read, change nothing for the sign-in.
        QTest::mouseClick(toggle, Qt::LeftButton);
        // This click reverses whatever the row had: "spaces kept" goes from true to false,
        // "remember off" from false to true. The page state still follows the switch although the
        // sign-in has started.
        QCOMPARE(m_page->state().keepConnected, switchOffBefore);
        // Proves that the second code really was read. Without it, a call count still at 1 could
        // just mean that the picture had not been decoded yet.
        QSignalSpy scans(m_camera->controller(), &CameraViewController::scanned);
        m_camera->showPicture(PictureCameraView::qrPicture("MERCADO456"));
        QTRY_VERIFY(std::any_of(scans.cbegin(), scans.cend(), [](const QList<QVariant> &args) {
            return args.first().value<ScannedCode>().text == QStringLiteral("MERCADO456");
        }));
        // Once the sign-in has started, a code without text must not raise an alert either, hence
        // the dialog count of 0 below.
        m_camera->showPicture(PictureCameraView::binaryQrPicture());
        QVERIFY(decodeMore(2));
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_host->navigator()->dialogCount(), 0);
    }

    void codeWithoutTextIsReportedOnceAndALaterCodeSignsIn()
    {
        open(m_camera.get());
        QVERIFY(waitUntilFilming());
        m_camera->showPicture(PictureCameraView::binaryQrPicture());
        QTRY_COMPARE(topAlert(), QrScanPage::unreadableMessage);
        // The camera keeps seeing the code: still one alert.
        QVERIFY(decodeMore(3));
        QCOMPARE(m_host->navigator()->dialogCount(), 1);
        QVERIFY(m_calls.isEmpty());
        // The unreadable code must leave this unset, as the good code that follows still has to
        // start the sign-in.
        QVERIFY(!m_page->state().loginStarted);

        // A good code while the alert is up: the alert goes and the sign-in starts.
        m_camera->showPicture(PictureCameraView::qrPicture("PADARIA123"));
        QTRY_COMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().code, QStringLiteral("PADARIA123"));
        // Checked without waiting: the alert has to be gone by the time the sign-in call is seen.
        QCOMPARE(m_host->navigator()->dialogCount(), 0);
    }

    void buttonsShowWhatTheCameraAnswered()
    {
        // Has to come before open(), because the page puts its questions to the camera while
        // starting up.
        m_camera->setHoldQuestions(true);
        open(m_camera.get());
        QVERIFY(waitUntilFilming());
        QPointer<PictureViewController> controller = m_camera->controller();
        QTRY_COMPARE(controller->flashQuestions(), 1);
        QCOMPARE(controller->cameraQuestions(), 1);
        FlashButton *flash = m_page->flashButton();
        FlipCamera *flip = m_page->flipCamera();
        // Questions open: no flash button, a switch button without its icon that still works.
        QVERIFY(flash->isHidden());
        // An empty optional means not known yet, which is different from a flash known to be off.
        QCOMPARE(flash->shownFlashOn(), std::nullopt);
        QVERIFY(flip->isVisible());
        QCOMPARE(flip->glyph(), std::nullopt);
        QTest::mouseClick(flip, Qt::LeftButton);
        QCOMPARE(controller->flipCalls(), 1);

        // Holding ends before the open questions are answered, so that the clicks further down get
        // their answers without another release.
        m_camera->setHoldQuestions(false);
        m_camera->answerQuestions();
        QTRY_COMPARE(flash->shownFlashOn(), std::optional<bool>(false));
        QVERIFY(flash->isVisible());
        QCOMPARE(flash->glyph(), std::optional<char16_t>(MaterialIcons::flashOff));
        QTRY_COMPARE(flip->cameraInUse(), std::optional<CameraPosition>(CameraPosition::front));
        QCOMPARE(flip->glyph(), std::optional<char16_t>(MaterialIcons::cameraSwitch));

        QTest::mouseClick(flash, Qt::LeftButton);
        QTRY_COMPARE(flash->shownFlashOn(), std::optional<bool>(true));
        QCOMPARE(flash->glyph(), std::optional<char16_t>(MaterialIcons::flashOn));
        // Looks at the camera as well as the button, so a button that merely swapped its icon
        // would not pass.
        QVERIFY(controller->flashOn());
        QTest::mouseClick(flip, Qt::LeftButton);
        QTRY_COMPARE(flip->cameraInUse(), std::optional<CameraPosition>(CameraPosition::back));
        QTest::mouseClick(flash, Qt::LeftButton);
        QTRY_COMPARE(flash->shownFlashOn(), std::optional<bool>(false));
        QCOMPARE(m_host->navigator()->dialogCount(), 0);
    }

    void withoutACameraTheOperatorIsToldAndNothingIsFilmed_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("access refused") << QStringLiteral("refused");
        QTest::newRow("no camera plugged in") << QStringLiteral("absent");
        QTest::newRow("no camera facility") << QStringLiteral("none");
    }

    void withoutACameraTheOperatorIsToldAndNothingIsFilmed()
    {
        QFETCH(QString, what);
        // Each row breaks one thing only: "refused" has a camera but no permission, "absent" has
        // permission but no camera, and "none" leaves both in order but passes the page a null
        // camera.
        m_camera->setPermissionGranted(what != QLatin1String("refused"));
        m_camera->setCameraPresent(what != QLatin1String("absent"));
        // A good code is in view from the start, so if anything were filmed and decoded it would
        // show up as a sign-in call.
        m_camera->showPicture(PictureCameraView::qrPicture("PADARIA123"));
        open(what == QLatin1String("none") ? nullptr : m_camera.get());
        QTRY_COMPARE(topAlert(), QrScanPage::permissionMessage);
        QVERIFY(outlastCameraFrames());
        QCOMPARE(m_host->navigator()->dialogCount(), 1);
        // In the "none" row the page never receives m_camera, so there is no controller of its to
        // ask.
        if (what != QLatin1String("none"))
            QVERIFY(!m_camera->controller()->isFilming());
        QVERIFY(m_calls.isEmpty());

        // Without a controller the switch button only redraws.
        m_host->navigator()->back();
        if (what == QLatin1String("none")) {
            QTest::mouseClick(m_page->flipCamera(), Qt::LeftButton);
            QTest::mouseClick(m_page->flipCamera(), Qt::LeftButton);
            // Lets events queued by the two clicks run, so that an alert raised late would still
            // be counted.
            QCoreApplication::processEvents();
            QCOMPARE(m_host->navigator()->dialogCount(), 0);
            QVERIFY(m_page->flashButton()->isHidden());
        }
    }

    void scanAreaAndControlsFollowTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }

    void scanAreaAndControlsFollowTheWindow()
    {
        QFETCH(QSize, size);
        // A plain grey picture makes the dimming and the corner strokes easy to tell apart.
        QImage grey(1280, 720, QImage::Format_RGB32);
        grey.fill(QColor(200, 200, 200));
        m_camera->showPicture(grey);
        open(m_camera.get(), size);
        QVERIFY(waitUntilFilming());
        const int w = size.width();
        const int h = size.height();

        QCOMPARE(m_page->appBar()->title(), QStringLiteral("Voltar"));
        QCOMPARE(m_page->appBar()->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(m_page->appBar()->width(), w);
        QVERIFY(m_page->appBar()->backButton()->isVisible());
        QCOMPARE(m_page->cameraView()->geometry(), QRect(0, 0, w, h));
        QTRY_VERIFY(m_page->flashButton()->isVisible());
        // At 800x600 the flash button starts at (20, 535) and the switch button at (736, 536).
        // Both end 20 px from the bottom, although one is 45 px high and the other 44.
        QCOMPARE(m_page->flashButton()->geometry(), QRect(20, h - 20 - 45, 45, 45));
        QCOMPARE(m_page->flipCamera()->geometry(), QRect(w - 20 - 44, h - 20 - 44, 44, 44));
        const QRect keep = m_page->keepConnectedBox()->geometry();
        QCOMPARE(keep.left(), int(w * 0.2));
        // QRect::right() is the last column inside the rectangle, hence the + 1. At 800x600 the
        // box runs from 160 to 640 and starts at y = 420; at 1280x800 it runs from 256 to 1024 and
        // starts at 560.
        QCOMPARE(keep.right() + 1, w - int(w * 0.2));
        QCOMPARE(keep.top(), int(h * 0.7));

        // Bottom to top: picture, header, flash, remember box, switch button.
        const QObjectList order = m_page->children();
        auto at = [&order](QObject *o) { return order.indexOf(o); };
        QVERIFY(at(m_page->cameraView()) < at(m_page->appBar()));
        QVERIFY(at(m_page->appBar()) < at(m_page->flashButton()));
        QVERIFY(at(m_page->flashButton()) < at(m_page->keepConnectedBox()));
        QVERIFY(at(m_page->keepConnectedBox()) < at(m_page->flipCamera()));

        // The picture shows whole inside the 250 x 250 area, dimmed outside, corners in white.
        const QPoint centre(w / 2, h / 2);
        auto near = [](QRgb got, int expected) {
            return std::abs(qRed(got) - expected) <= 6 && std::abs(qGreen(got) - expected) <= 6 &&
                   std::abs(qBlue(got) - expected) <= 6;
        };
        QImage shot;
        // Grabs again until the picture has arrived in the centre. The last grab stays in shot,
        // and all the pixel checks below read that same image.
        QVERIFY(QTest::qWaitFor([&] {
            shot = m_host->grab();
            return near(shot.pixel(centre), 200);
        }));
        // Black with alpha 0xB0 (176) over grey 200 leaves 200 * 79 / 255, about 62. With a
        // tolerance of 6, the values 62, 200 and 255 cannot be confused.
        const int dimmed = int(std::lround(200 * (1 - 0xB0 / 255.0)));
        QVERIFY(near(shot.pixel(centre + QPoint(120, -120)), 200));
        QVERIFY(near(shot.pixel(centre + QPoint(-120, 110)), 200));
        // The area reaches 125 px from the centre each way: the offsets of 120 and 110 above lie
        // inside it, while 140 and 150 lie outside.
        QVERIFY(near(shot.pixel(centre + QPoint(0, -140)), dimmed));
        QVERIFY(near(shot.pixel(centre + QPoint(-150, 0)), dimmed));
        QVERIFY(near(shot.pixel(QPoint(w / 4, h / 2)), dimmed));
        // A corner: white along its two 40 px arms, dimmed beyond them.
        const QPoint corner = centre + QPoint(-125 - 2, -125 - 2);
        QVERIFY(near(shot.pixel(corner), 255));
        QVERIFY(near(shot.pixel(corner + QPoint(35, 0)), 255));
        QVERIFY(near(shot.pixel(corner + QPoint(0, 35)), 255));
        QVERIFY(near(shot.pixel(corner + QPoint(60, 0)), dimmed));
        QVERIFY(near(shot.pixel(corner + QPoint(0, 60)), dimmed));
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestQrScanPage)
#include "tst_QrScanPage.moc"
