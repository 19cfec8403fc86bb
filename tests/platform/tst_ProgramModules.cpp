// The camera view and the print service as the application has them: their code in modules
// loaded when first needed. The presence of a camera is read from the video devices without
// the camera module; what the modules make works across the module boundary (signals,
// coroutines, errors thrown on either side and caught on the other); a module that is missing,
// broken or needs what the program lacks leaves no camera and no view, a print error, or no
// sound, with one console line.
#include "platform/ModuleCameraView.h"
#include "platform/ModulePrintService.h"
#include "platform/ModuleSoundPlayer.h"
#include "platform/VideoCaptureDevices.h"
#include "payments/PaymentDocuments.h"

#include "AwaitTask.h"
#include "StreamCapture.h"

#include <QApplication>
#include <QFile>
#include <QDialog>
#include <QTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
bool libraryLoaded(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestProgramModules : public QObject {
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
        QVERIFY(!libraryLoaded("libQt6Multimedia"));

        QPointer<CameraViewController> created;
        std::optional<bool> granted;
        CameraViewOptions options;
        options.key = QStringLiteral("QR");
        options.onCreated = [&created](CameraViewController *c) { created = c; };
        options.onPermissionSet = [&granted](CameraViewController *, bool g) { granted = g; };
        std::unique_ptr<QWidget> view(camera.createView(options, nullptr));
        QVERIFY(view);
        QVERIFY(camera.isModuleLoaded());
        QVERIFY(libraryLoaded("libQt6Multimedia"));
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

    void modulesThatCannotLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a module") << QByteArray("not a shared object");
        QFile mismatched(QStringLiteral(TARVO_TEST_MISMATCHED_MODULE));
        QVERIFY(mismatched.open(QIODevice::ReadOnly));
        QTest::newRow("needs what the program lacks") << mismatched.readAll();
    }

    void modulesThatCannotLoad()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString cameraPath = dir.filePath(QStringLiteral("tarvo-camera.so"));
        const QString printPath = dir.filePath(QStringLiteral("tarvo-print.so"));
        const QString soundPath = dir.filePath(QStringLiteral("tarvo-sound.so"));
        if (!content.isEmpty()) {
            writeFile(cameraPath, content);
            writeFile(printPath, content);
            writeFile(soundPath, content);
        }
        StreamCapture err(stderr);

        // No camera and no view, asked twice, one line.
        ModuleCameraView camera(cameraPath, dir.path());
        CameraViewOptions options;
        bool answered = false;
        options.onPermissionSet = [&answered](CameraViewController *, bool) { answered = true; };
        QCOMPARE(camera.createView(options, nullptr), nullptr);
        QVERIFY(!camera.hasCamera());
        QCOMPARE(camera.createView(options, nullptr), nullptr);
        QVERIFY(!answered);

        // Printing fails with a message for the operator, each time; one line.
        ModulePrintService print(printPath, nullptr);
        for (int i = 0; i < 2; ++i) {
            try {
                awaitTask(print.printDocument(PrintJob{}));
                QFAIL("printing succeeded without the print module");
            } catch (const PrintError &e) {
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("A impressão não está disponível nesta instalação do Tarvo."));
            }
        }

        // No sound, played twice, one line.
        ModuleSoundPlayer sound(soundPath);
        sound.playPaymentSound();
        sound.playPaymentSound();
        QVERIFY(!sound.isModuleLoaded());

        const QList<QByteArray> printed = err.finish().trimmed().split('\n');
        QCOMPARE(printed.size(), 3);
        QVERIFY2(printed.at(0).startsWith("The module tarvo-camera.so could not be loaded"), printed.at(0).constData());
        QVERIFY2(printed.at(1).startsWith("The module tarvo-print.so could not be loaded"), printed.at(1).constData());
        QVERIFY2(printed.at(2).startsWith("The module tarvo-sound.so could not be loaded"), printed.at(2).constData());
    }

    // The print module is loaded by the first print; what the job's layout throws in the
    // program reaches the caller through the module.
    void thePrintModuleIsLoadedByTheFirstPrint()
    {
        ModulePrintService print(QStringLiteral(TARVO_TEST_PRINT_MODULE), nullptr);
        QVERIFY(!print.isModuleLoaded());
        QVERIFY(!libraryLoaded("libQt6PrintSupport"));
        PrintJob job;
        job.name = QStringLiteral("Comprovante");
        job.layout = [](const PageFormat &) -> QByteArray { throw std::invalid_argument("no layout here"); };
        try {
            awaitTask(print.printDocument(std::move(job)));
            QFAIL("a job whose layout fails succeeded");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("no layout here"));
        }
        QVERIFY(print.isModuleLoaded());
        QVERIFY(libraryLoaded("libQt6PrintSupport"));

        // A document it can show: the preview opens over the program, and closing it ends
        // the job.
        PrintJob statement;
        statement.name = QStringLiteral("Extrato");
        statement.layout = [](const PageFormat &format) { return PaymentDocuments::statement({}, format); };
        QTimer::singleShot(0, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // Known by its class name: this test does not link the print libraries.
                auto *dialog = qobject_cast<QDialog *>(w);
                if (dialog && dialog->isVisible() && w->inherits("QPrintPreviewDialog"))
                    dialog->reject();
            }
        });
        awaitTask(print.printDocument(std::move(statement)));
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

QTEST_MAIN(TestProgramModules)
#include "tst_ProgramModules.moc"
