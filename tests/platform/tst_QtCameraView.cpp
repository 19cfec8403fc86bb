// The Qt Multimedia camera view on a machine without a camera: every request fails as a
// camera error, the permission answer is "not granted", and nothing is left running.
#include "camera/QtCameraView.h"

#include "AwaitTask.h"

#include <QMediaDevices>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Takes one controller through its whole life: the view is created and shown, the callbacks arrive
// through the event loop, requests are awaited, then the controller is disposed and the view
// destroyed. The callbacks write to locals of the test, which it polls until they are set. A
// camera on the machine skips the class from initTestCase().
class TestQtCameraView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
    }

    void withoutACameraEveryRequestFailsAsACameraError()
    {
        QtCameraView camera;
        QVERIFY(!camera.hasCamera());

        QPointer<CameraViewController> created;
        std::optional<bool> granted;
        int permissionAnswers = 0;
        CameraViewOptions options;
        options.key = QStringLiteral("QR");
        options.onCreated = [&created](CameraViewController *c) { created = c; };
        // The comparison also holds the order of the callbacks: onCreated must have set the
        // controller before the permission answer comes.
        options.onPermissionSet = [&](CameraViewController *c, bool g) {
            QCOMPARE(c, created.data());
            granted = g;
            ++permissionAnswers;
        };
        std::unique_ptr<QWidget> view(camera.createView(options, nullptr));
        QVERIFY(view);
        QCOMPARE(view->objectName(), QStringLiteral("cameraView"));
        view->resize(640, 480);
        view->show();
        QTRY_VERIFY(created);
        QTRY_COMPARE(granted, std::optional<bool>(false));

        // An empty description accepts any CameraError. A task that succeeds gives false, and an
        // exception of another type is not caught here.
        auto failsWith = [](auto task, const QString &description) {
            try {
                awaitTask(std::move(task));
            } catch (const CameraError &e) {
                return description.isEmpty() || e.description() == description;
            }
            return false;
        };
        QVERIFY(failsWith(created->resumeCamera(), {}));
        QVERIFY(failsWith(created->toggleFlash(), CameraError::flashUnsupported));
        QVERIFY(failsWith(created->flipCamera(), {}));
        QVERIFY(failsWith(created->getCameraInfo(), {}));
        // Unlike the other requests, this one answers without a camera, with no value. After
        // dispose() the same call fails.
        QCOMPARE(awaitTask(created->getFlashStatus()), std::nullopt);

        QSignalSpy closed(created.data(), &CameraViewController::streamClosed);
        created->dispose();
        QCOMPARE(closed.size(), 1);
        QVERIFY(created->isDisposed());
        QVERIFY(failsWith(created->getFlashStatus(), {}));
        // The view goes with its controller; nothing answers after that.
        view.reset();
        QVERIFY(!created);
        QCoreApplication::processEvents();
        QCOMPARE(permissionAnswers, 1);
    }
};

QTEST_MAIN(TestQtCameraView)
#include "tst_QtCameraView.moc"
