#include "platform/ModuleCameraView.h"

#include "platform/VideoCaptureDevices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaMethod>
#include <QTimer>

#include <cstdio>

namespace {
using CreateCameraView = CameraView *(*)(QObject *parent);
}

ModuleCameraView::ModuleCameraView(QString modulePath, QString deviceFolder, QObject *parent)
    : CameraView(parent)
    , m_modulePath(std::move(modulePath))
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

// The module's view goes before the module is unloaded (the QLibrary member is destroyed
// after this body, and keeps the module mapped anyway: a module holding Qt types is never
// unloaded while the program runs).
ModuleCameraView::~ModuleCameraView()
{
    delete m_loaded.data();
}

QString ModuleCameraView::installedModule()
{
#ifdef TARVO_CAMERA_MODULE_FILE
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QStringLiteral(TARVO_CAMERA_MODULE_FILE);
#else
    return {};
#endif
}

CameraView *ModuleCameraView::loaded()
{
    if (m_loadTried)
        return m_loaded;
    m_loadTried = true;
    m_module.setFileName(m_modulePath);
    // Every symbol resolved now: a module that does not fit this program fails here, not in
    // the middle of a scan.
    m_module.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    if (!m_module.load()) {
        std::fprintf(stderr, "The camera module could not be loaded: %s\n", qPrintable(m_module.errorString()));
        return nullptr;
    }
    const auto create = reinterpret_cast<CreateCameraView>(m_module.resolve("tarvoCreateCameraView"));
    if (!create) {
        std::fprintf(stderr, "The camera module %s has no camera view\n", qPrintable(m_modulePath));
        return nullptr;
    }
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
    const bool moduleUsable = m_loadTried ? m_loaded != nullptr : QFileInfo::exists(m_modulePath);
    if (present && *present && !moduleUsable)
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
