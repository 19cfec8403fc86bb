// The entry of the camera module: the application loads this file when it first needs a camera
// view, and asks it for the Qt Multimedia one. The interface the view implements (CameraView,
// CameraViewController, CameraError, ScanAreaOverlay) is in the interface library that the
// program links too; the module's own symbols stay private to it.
#include "camera/QtCameraView.h"

extern "C" Q_DECL_EXPORT CameraView *tarvoCreateCameraView(QObject *parent)
{
    return new QtCameraView(parent);
}
