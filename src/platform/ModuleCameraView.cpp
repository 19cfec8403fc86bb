#include "platform/ModuleCameraView.h"

#include "platform/VideoCaptureDevices.h"

#include <QMetaMethod>

namespace {
using CreateCameraView = decltype(&tarvoCreateCameraView);
}

ModuleCameraView::ModuleCameraView(QString modulePath, QString deviceFolder, QObject *parent)
    : CameraView(parent)
    , m_module(std::move(modulePath))
    , m_deviceFolder(std::move(deviceFolder))
{
}

// The module's view is deleted with this one; the module itself stays loaded for the run.
ModuleCameraView::~ModuleCameraView()
{
    delete m_loaded.data();
}

CameraView *ModuleCameraView::loaded()
{
    if (m_created)
        return m_loaded;
    const auto create = reinterpret_cast<CreateCameraView>(m_module.entry("tarvoCreateCameraView"));
    if (!create)
        return nullptr;
    m_created = true;
    m_loaded = create(nullptr);
    if (m_loaded && !devicesSayPresent())
        connect(m_loaded, &CameraView::camerasChanged, this, &CameraView::camerasChanged);
    return m_loaded;
}

std::optional<bool> ModuleCameraView::devicesSayPresent() const
{
    const std::optional<bool> present = VideoCaptureDevices::anyPresent(m_deviceFolder);
    // A camera this program cannot drive is no camera: without the module, or when it failed
    // to load.
    if (present && *present && !m_module.isUsable())
        return false;
    return present;
}

bool ModuleCameraView::hasCamera()
{
    if (const std::optional<bool> present = devicesSayPresent())
        return *present;
    CameraView *view = loaded();
    return view && view->hasCamera();
}

QWidget *ModuleCameraView::createView(CameraViewOptions options, QWidget *parent)
{
    CameraView *view = loaded();
    return view ? view->createView(std::move(options), parent) : nullptr;
}

void ModuleCameraView::connectNotify(const QMetaMethod &signal)
{
    if (signal != QMetaMethod::fromSignal(&CameraView::camerasChanged) || isPollingPresence())
        return;
    if (devicesSayPresent())
        pollPresence([this] { return devicesSayPresent(); });
    else
        // The module's view watches the cameras itself and its announcements are passed on.
        loaded();
}
