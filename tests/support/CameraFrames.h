#pragma once

// Waiting on a camera that films pictures (for tests that link the camera library).
#include "EventWaits.h"

#include "camera/PictureCameraView.h"

#include <QThreadPool>

// Returns once every frame a picture camera would film in the next `frames` frame intervals
// has been filmed, decoded and reported: a camera that should stay still has had every
// chance to show otherwise, however slow the machine.
inline bool outlastCameraFrames(int frames = 10)
{
    if (!outlastTimersDueWithin(frames * PictureCameraView::defaultFrameIntervalMs))
        return false;
    QThreadPool::globalInstance()->waitForDone();
    return turnEventLoop();
}
