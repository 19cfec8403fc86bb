// The notice of a payment that arrives while Tarvo's window is not looked at: a desktop
// notification that reaches a notification service on a private session bus, the chime when
// the operator keeps sounds on, nothing while the window is the active one, and at most one
// console line when the desktop has no bus or no service (and the computer no audio output).
#include "platform/DbusDesktopNotifier.h"
#include "platform/ModuleSoundPlayer.h"
#include "platform/SoundPlayer.h"
#include "screens/customer/PaymentArrivalNotice.h"

#include "EventWaits.h"
#include "PrivateSessionBus.h"
#include "StreamCapture.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");

struct Received {
    QString app;
    QString summary;
    QString body;
};

// The desktop's notification service, as far as Notify goes: records what it is sent.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<Received> received;

public Q_SLOTS:
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        received.append({app, summary, body});
        return uint(received.size());
    }
};

// Counts the sounds, and plays them through `real` when given one.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    explicit RecordingSoundPlayer(std::unique_ptr<SoundPlayer> real = {})
        : m_real(std::move(real))
    {
    }
    int plays = 0;
    void playPaymentSound() override
    {
        ++plays;
        if (m_real)
            m_real->playPaymentSound();
    }

private:
    std::unique_ptr<SoundPlayer> m_real;
};

// The application's own player where the build keeps it in a module; none elsewhere.
std::unique_ptr<SoundPlayer> applicationSound()
{
#ifdef TARVO_TEST_SOUND_MODULE
    return std::make_unique<ModuleSoundPlayer>(QStringLiteral(TARVO_TEST_SOUND_MODULE));
#else
    return {};
#endif
}

// Everything written to standard output and error while it lives, as lines.
class ConsoleLines {
public:
    QList<QByteArray> finish()
    {
        QByteArray text = m_out.finish() + m_err.finish();
        QList<QByteArray> lines = text.trimmed().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

private:
    StreamCapture m_out{stdout};
    StreamCapture m_err{stderr};
};

bool becomesActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return waitUntil([&window] { return window.isActiveWindow(); });
}
} // namespace

class TestPaymentArrivalNotice : public QObject {
    Q_OBJECT

private:
    PrivateSessionBus m_bus;
    NotificationService m_service;

    // A connection of the application's to the private bus, gone with the test.
    QDBusConnection applicationBus() { return QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("app")); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_bus.isRunning())
            return;
        QDBusConnection desktop = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("desktop"));
        QVERIFY2(desktop.isConnected(), qPrintable(desktop.lastError().message()));
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_service,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService(service));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }

    void init() { m_service.received.clear(); }

    void noticeFollowsWhereTheOperatorLooks_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("soundOn");
        QTest::addColumn<bool>("noticed");
        QTest::addColumn<int>("plays");
        QTest::newRow("another window active") << QStringLiteral("other") << true << true << 1;
        QTest::newRow("minimised") << QStringLiteral("minimised") << true << true << 1;
        QTest::newRow("another window active, sound off") << QStringLiteral("other") << false << true << 0;
        QTest::newRow("the window active") << QStringLiteral("window") << true << false << 0;
    }

    void noticeFollowsWhereTheOperatorLooks()
    {
        if (!m_bus.isRunning())
            QSKIP(qPrintable(m_bus.errorString()));
        QFETCH(QString, look);
        QFETCH(bool, soundOn);
        QFETCH(bool, noticed);
        QFETCH(int, plays);

        QWidget window;
        QWidget other;
        QVERIFY(becomesActive(window));
        if (look == QStringLiteral("other")) {
            QVERIFY(becomesActive(other));
            QVERIFY(!window.isActiveWindow());
        } else if (look == QStringLiteral("minimised")) {
            window.showMinimized();
            QVERIFY(waitUntil([&window] { return window.isMinimized(); }));
        }

        DbusDesktopNotifier notifier(applicationBus());
        RecordingSoundPlayer sound;
        PaymentArrivalNotice notice(&window, &notifier, &sound, [soundOn] { return soundOn; });
        notice.paymentConfirmed(QStringLiteral("R$ 12,34"), QStringLiteral("Padaria Central"));
        // Sent after the notice's, on the same connection: once it is in, the notice's
        // notification, if any, is in too.
        notifier.notify(QStringLiteral("fim"), {});
        QVERIFY(
            waitUntil([this] { return !m_service.received.isEmpty() && m_service.received.last().summary == u"fim"; }));

        QCOMPARE(m_service.received.size(), noticed ? 2 : 1);
        if (noticed) {
            const Received &got = m_service.received.first();
            QCOMPARE(got.app, QStringLiteral("Tarvo"));
            QCOMPARE(got.summary, QStringLiteral("Pagamento confirmado!"));
            QVERIFY2(got.body.contains(u"R$ 12,34") && got.body.contains(u"Padaria Central"), qPrintable(got.body));
        }
        QCOMPARE(sound.plays, plays);
    }

    // Neither a notifier nor a player: the window's request for attention alone, nothing fails.
    void withoutNotifierOrSoundNothingFails()
    {
        QWidget window;
        QWidget other;
        QVERIFY(becomesActive(window));
        QVERIFY(becomesActive(other));
        PaymentArrivalNotice notice(&window, nullptr, nullptr, {});
        notice.paymentConfirmed(QStringLiteral("R$ 1,00"), QStringLiteral("Padaria Central"));
    }

    void withoutBusOrServiceAtMostOneLine_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("no bus") << false;
        QTest::newRow("a bus without the service") << true;
    }

    void withoutBusOrServiceAtMostOneLine()
    {
        QFETCH(bool, bus);
        if (bus && !m_bus.isRunning())
            QSKIP(qPrintable(m_bus.errorString()));
        const QString name = QStringLiteral("nowhere");
        const QString address = bus ? m_bus.address() : QStringLiteral("unix:path=/nonexistent/tarvo-test-bus");
        QDBusConnection connection = QDBusConnection::connectToBus(address, name);
        QDBusConnection desktop(QStringLiteral("desktop"));
        if (bus)
            QVERIFY(desktop.unregisterService(service));
        const auto restore = qScopeGuard([&] {
            if (bus)
                desktop.registerService(service);
        });
        QWidget window;
        QWidget other;
        QVERIFY(becomesActive(window));
        QVERIFY(becomesActive(other));
        // The sound goes through the application's player too: on this computer without an
        // audio output, it adds no line of its own.
        RecordingSoundPlayer sound(applicationSound());

        ConsoleLines console;
        {
            DbusDesktopNotifier notifier(connection);
            PaymentArrivalNotice notice(&window, &notifier, &sound, {});
            for (int i = 0; i < 3; ++i)
                notice.paymentConfirmed(QStringLiteral("R$ 12,34"), QStringLiteral("Padaria Central"));
            // Every answer in, and its line (if any) written.
            QVERIFY(waitUntil([&notifier] { return notifier.callsUnderWay() == 0; }));
        }
        const QList<QByteArray> lines = console.finish();
        QDBusConnection::disconnectFromBus(name);
        QCOMPARE(sound.plays, 3);
        QVERIFY2(lines.size() == 1, lines.join('|').constData());
        QVERIFY2(lines.first().startsWith("Desktop notifications are not available"), lines.first().constData());
    }
};

QTEST_MAIN(TestPaymentArrivalNotice)
#include "tst_PaymentArrivalNotice.moc"
