/*
 * Holds the out-of-line destructor that implementations and callers link against.
 */
#include "platform/SoundPlayer.h"

SoundPlayer::~SoundPlayer() = default;
