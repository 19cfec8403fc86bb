// The sound player as the application has it: Qt Multimedia in a module that the first sound
// loads. Before it, nothing of Qt Multimedia is in the process; on a computer without an audio
// output, the sound it plays writes no line.
#include "platform/ModuleSoundPlayer.h"

#include "StreamCapture.h"

#include <QFile>
#include <QTest>

namespace {
bool libraryLoaded(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
} // namespace

class TestSoundModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theModuleIsLoadedByTheFirstSound()
    {
        ModuleSoundPlayer player(QStringLiteral(TARVO_TEST_SOUND_MODULE));
        QVERIFY(!player.isModuleLoaded());
        QVERIFY(!libraryLoaded("libQt6Multimedia"));

        StreamCapture out(stdout);
        StreamCapture err(stderr);
        player.playPaymentSound();
        player.playPaymentSound();
        const QByteArray printed = out.finish() + err.finish();
        QVERIFY(player.isModuleLoaded());
        QVERIFY(libraryLoaded("libQt6Multimedia"));
        QVERIFY2(printed.isEmpty(), printed.constData());
    }
};

QTEST_MAIN(TestSoundModule)
#include "tst_SoundModule.moc"
