// The payment chime as the resources bundle it, and the Qt Multimedia player on a computer
// without an audio output (a build machine): playing neither fails nor writes a line.
#include "sound/QtSoundPlayer.h"

#include "StreamCapture.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <QtEndian>

#include <cstdlib>

namespace {
template <typename T> T at(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}
} // namespace

class TestQtSoundPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 16-bit mono PCM of about half a second that starts and ends at silence (no click).
    void theChimeIsBundled()
    {
        QFile file(QStringLiteral(":/assets/sounds/payment.wav"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.first(4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(at<quint16>(wav, 20), quint16(1)); // PCM
        QCOMPARE(at<quint16>(wav, 22), quint16(1)); // mono
        const quint32 rate = at<quint32>(wav, 24);
        QVERIFY(rate == 22050 || rate == 44100);
        QCOMPARE(at<quint16>(wav, 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const qsizetype samples = at<quint32>(wav, 40) / 2;
        QCOMPARE(44 + samples * 2, wav.size());
        const double seconds = double(samples) / rate;
        QVERIFY2(seconds >= 0.3 && seconds <= 0.8, qPrintable(QString::number(seconds)));
        const auto sample = [&wav](qsizetype i) { return std::abs(int(at<qint16>(wav, 44 + i * 2))); };
        int loudest = 0;
        for (qsizetype i = 0; i < samples; ++i)
            loudest = std::max(loudest, sample(i));
        QVERIFY(loudest > 8000);
        QVERIFY(sample(0) < 100);
        // Its last 5 ms fade to next to nothing.
        int tail = 0;
        for (qsizetype i = samples - rate / 200; i < samples; ++i)
            tail = std::max(tail, sample(i));
        QVERIFY2(tail < 300, qPrintable(QString::number(tail)));
    }

    void withoutAnOutputPlayingIsQuiet()
    {
        StreamCapture out(stdout);
        StreamCapture err(stderr);
        QtSoundPlayer player;
        player.playPaymentSound();
        player.playPaymentSound();
        const QByteArray printed = out.finish() + err.finish();
        // Asked after the player has: Qt Multimedia speaks only the first time.
        if (!QMediaDevices::audioOutputs().isEmpty())
            QSKIP("this computer has an audio output");
        QVERIFY(!player.hasEffect());
        QVERIFY2(printed.isEmpty(), printed.constData());
    }
};

QTEST_MAIN(TestQtSoundPlayer)
#include "tst_QtSoundPlayer.moc"
