#pragma once

// The computer's speakers, for the few short sounds the application makes of its own. A
// sound that cannot be played (no audio device, no sound system) is simply not heard: playing
// never fails and never waits for the sound to end.
class SoundPlayer {
public:
    // Defined beside the rest of this interface, so that a program implementing it (or a
    // module) shares one type with its callers.
    virtual ~SoundPlayer();

    // The chime of a payment that has arrived.
    virtual void playPaymentSound() = 0;
};

// The entry function of a sound module (see ModuleSoundPlayer): a new sound player. Declared
// beside the interface so that the module's definition and the program's call cannot differ.
extern "C" SoundPlayer *tarvoCreateSoundPlayer();
