// The entry of the sound module: the application loads this file when it plays its first
// sound, and asks it for the Qt Multimedia player. SoundPlayer is in the interface library
// that the program links too.
#include "sound/QtSoundPlayer.h"

extern "C" Q_DECL_EXPORT SoundPlayer *tarvoCreateSoundPlayer()
{
    return new QtSoundPlayer;
}
