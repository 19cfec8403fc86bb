#include "platform/ModuleCameraView.h"

#include "platform/VideoCaptureDevices.h"

#include <QMetaMethod>
#include <QTimer>

namespace {
using CreateCameraView = CameraView *(*)(QObject *parent);
}

ModuleCameraView::ModuleCameraView(QString modulePath, QString deviceFolder, QObject *parent)
    : CameraView(parent)
    , m_module(std::move(modulePath))
    , m_deviceFolder(std::move(deviceFolder))
    , m_poll(new QTimer(this))
{
    m_poll->setInterval(pollIntervalMs);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (!isSignalConnected(QMetaMethod::fromSignal(&CameraView::camerasChanged))) {
            m_poll->stop();
            return;
        }
        checkDevices();
    });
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
    if (signal != QMetaMethod::fromSignal(&CameraView::camerasChanged))
        return;
    if (const std::optional<bool> present = devicesSayPresent()) {
        if (!m_poll->isActive()) {
            // Start from the devices as they are now, so only later changes are announced.
            m_present = present;
            m_poll->start();
        }
    } else {
        // The module's view watches the cameras itself and its announcements are passed on.
        loaded();
    }
}

void ModuleCameraView::checkDevices()
{
    const std::optional<bool> present = devicesSayPresent();
    const bool changed = present && m_present && *m_present != *present;
    m_present = present;
    if (changed)
        Q_EMIT camerasChanged(*present);
}
