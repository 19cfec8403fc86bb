// The camera view as the application has it: the camera code in a module loaded when the first
// view is created. The presence of a camera is read from the video devices without it; the
// view it creates works across the module boundary (signals, coroutines, camera errors thrown
// in the module and caught here); a module that is missing or broken leaves no camera and no
// view, with one console line.
#include "platform/ModuleCameraView.h"
#include "platform/VideoCaptureDevices.h"

#include "AwaitTask.h"
#include "StreamCapture.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
bool multimediaLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}
} // namespace

class TestModuleCameraView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theModuleIsLoadedByTheFirstViewOnly()
    {
        if (VideoCaptureDevices::anyPresent().value_or(false))
            QSKIP("this machine has a camera");
        ModuleCameraView camera(QStringLiteral(TARVO_TEST_CAMERA_MODULE));
        QVERIFY(!camera.hasCamera());
        QSignalSpy changes(&camera, &CameraView::camerasChanged);
        QVERIFY(!camera.isModuleLoaded());
        QVERIFY(!multimediaLoaded());

        QPointer<CameraViewController> created;
        std::optional<bool> granted;
        CameraViewOptions options;
        options.key = QStringLiteral("QR");
        options.onCreated = [&created](CameraViewController *c) { created = c; };
        options.onPermissionSet = [&granted](CameraViewController *, bool g) { granted = g; };
        std::unique_ptr<QWidget> view(camera.createView(options, nullptr));
        QVERIFY(view);
        QVERIFY(camera.isModuleLoaded());
        QVERIFY(multimediaLoaded());
        QCOMPARE(view->objectName(), QStringLiteral("cameraView"));
        view->resize(640, 480);
        view->show();
        QTRY_VERIFY(created);
        QTRY_COMPARE(granted, std::optional<bool>(false));

        // Thrown in the module, caught here as the interface's error.
        try {
            awaitTask(created->toggleFlash());
            QFAIL("the flash request succeeded without a camera");
        } catch (const CameraError &e) {
            QCOMPARE(e.description(), CameraError::flashUnsupported);
        }
        QSignalSpy closed(created.data(), &CameraViewController::streamClosed);
        view.reset();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!created);
        QCOMPARE(changes.size(), 0);
    }

    void aModuleThatCannotLoadLeavesNoCamera_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a module") << QByteArray("not a shared object");
    }

    void aModuleThatCannotLoadLeavesNoCamera()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarvo-camera.so"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ModuleCameraView camera(path, dir.path());
        StreamCapture err(stderr);
        CameraViewOptions options;
        bool answered = false;
        options.onPermissionSet = [&answered](CameraViewController *, bool) { answered = true; };
        QCOMPARE(camera.createView(options, nullptr), nullptr);
        QVERIFY(!camera.hasCamera());
        QCOMPARE(camera.createView(options, nullptr), nullptr);
        const QByteArray printed = err.finish();
        QCOMPARE(printed.count('\n'), 1);
        QVERIFY2(printed.startsWith("The camera module could not be loaded"), printed.constData());
        QVERIFY(!answered);
    }

    // Nodes that are not video devices, or not devices at all, are no camera.
    void devicesThatDoNotCaptureAreNoCamera()
    {
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("video0")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(VideoCaptureDevices::anyPresent(dir.path()), std::optional<bool>(false));
        // /dev/null opens, but is no video device.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("video1"))));
        QCOMPARE(VideoCaptureDevices::anyPresent(dir.path()), std::optional<bool>(false));
    }
};

QTEST_MAIN(TestModuleCameraView)
#include "tst_ModuleCameraView.moc"
