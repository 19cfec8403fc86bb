// How a camera view that learns of cameras by asking announces them being plugged in and out:
// changes only, never the answer it started from, nothing while the answer is unknown, and no
// asking once nobody listens.
#include "platform/CameraView.h"

#include "EventWaits.h"

#include <QTest>

namespace {
class AskingCameraView final : public CameraView {
public:
    std::optional<bool> present = false;
    int asked = 0;

    bool hasCamera() override { return present.value_or(false); }
    QWidget *createView(CameraViewOptions, QWidget *) override { return nullptr; }
    using CameraView::isPollingPresence;
    using CameraView::presencePollIntervalMs;

protected:
    void connectNotify(const QMetaMethod &signal) override
    {
        if (signal == QMetaMethod::fromSignal(&CameraView::camerasChanged))
            pollPresence([this] {
                ++asked;
                return present;
            });
    }
};
} // namespace

class TestCameraPresence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changesAreAnnouncedWhileSomeoneListens()
    {
        AskingCameraView camera;
        camera.present = true;
        QVERIFY(!camera.isPollingPresence());
        QList<bool> changes;
        const auto connection =
            connect(&camera, &CameraView::camerasChanged, this, [&changes](bool present) { changes << present; });
        QVERIFY(camera.isPollingPresence());

        // The answer at the start is no change, however many ticks go by.
        const int askedAtStart = camera.asked;
        QTRY_VERIFY(camera.asked >= askedAtStart + 2);
        QCOMPARE(changes.size(), 0);

        camera.present = false;
        QTRY_COMPARE(changes, QList<bool>{false});

        // An unknown answer is not a change, in either direction.
        camera.present = std::nullopt;
        int asked = camera.asked;
        QTRY_VERIFY(camera.asked > asked);
        camera.present = true;
        asked = camera.asked;
        QTRY_VERIFY(camera.asked > asked);
        QCOMPARE(changes.size(), 1);
        camera.present = false;
        QTRY_COMPARE(changes, (QList<bool>{false, false}));

        // With the last listener gone, the next tick stops the asking.
        disconnect(connection);
        QVERIFY(camera.isPollingPresence());
        QTRY_VERIFY(!camera.isPollingPresence());
        asked = camera.asked;
        camera.present = true;
        // With the poll stopped there is no event to wait for: a tick that still came would
        // have been due within an interval, and fires before a timer due later.
        QVERIFY(outlastTimersDueWithin(AskingCameraView::presencePollIntervalMs + 200));
        QCOMPARE(camera.asked, asked);
    }
};

QTEST_MAIN(TestCameraPresence)
#include "tst_CameraPresence.moc"
