#include "sound/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>

#include <atomic>

namespace {
// While it lives, the messages of Qt's default category that this thread writes are dropped;
// every other message goes on to the handler in place before it. Qt Multimedia writes there
// when it finds no sound server ("PulseAudioService: pa_context_connect() failed") or no
// output; a computer without speakers is no fault, and those lines tell the operator nothing.
class QuietDefaultMessages {
public:
    QuietDefaultMessages()
    {
        s_thread = QThread::currentThread();
        s_previous = qInstallMessageHandler(&handle);
    }
    ~QuietDefaultMessages()
    {
        qInstallMessageHandler(s_previous);
        s_thread = nullptr;
    }
    QuietDefaultMessages(const QuietDefaultMessages &) = delete;
    QuietDefaultMessages &operator=(const QuietDefaultMessages &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const bool ownDefault = QThread::currentThread() == s_thread.load() &&
                                (!context.category || qstrcmp(context.category, "default") == 0);
        if (ownDefault && type != QtCriticalMsg && type != QtFatalMsg)
            return;
        if (const QtMessageHandler previous = s_previous)
            previous(type, context, message);
    }

    static inline std::atomic<QThread *> s_thread = nullptr;
    static inline std::atomic<QtMessageHandler> s_previous = nullptr;
};

QAudioDevice quietDefaultOutput()
{
    const QuietDefaultMessages quiet;
    return QMediaDevices::defaultAudioOutput();
}
} // namespace

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::playPaymentSound()
{
    if (!m_effect) {
        // A sound effect made without an output warns at every step; there is nothing to play
        // the sound on, and nothing to say about it.
        const QAudioDevice output = quietDefaultOutput();
        if (output.isNull())
            return;
        m_effect = std::make_unique<QSoundEffect>(output);
        m_effect->setSource(paymentSound);
    }
    // Before the file is read, the effect plays as soon as it has been.
    m_effect->play();
}
