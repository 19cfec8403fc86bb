#pragma once

#include "platform/SoundPlayer.h"

#include <QUrl>

#include <memory>

class QSoundEffect;

// Sounds through Qt Multimedia's sound effect, to the default audio output. Nothing of Qt
// Multimedia is touched before the first sound: the effect is made then, and only when the
// computer has an audio output (asked again at every sound until one appears). Without one
// nothing is heard and nothing is printed, not even Qt Multimedia's own lines about the
// missing sound server.
class QtSoundPlayer final : public SoundPlayer {
public:
    // The chime bundled in the application's resources.
    static inline const QUrl paymentSound = QUrl(QStringLiteral("qrc:/assets/sounds/payment.wav"));

    QtSoundPlayer();
    ~QtSoundPlayer() override;

    void playPaymentSound() override;

    // Whether the sound effect has been made: by a sound played with an audio output present.
    [[nodiscard]] bool hasEffect() const { return m_effect != nullptr; }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};
