/*
 * Opens a system camera with Qt Multimedia and shows its pictures in a preview widget. Each view
 * gets a controller that picks a video input when it is built, but opens it only in startCamera().
 * Starting and flipping both go through useDevice(), which replaces the camera in use, and that
 * camera's signals then report whether access was granted. The coroutine methods call ensureLive()
 * first and then rely on m_camera, which is null before a device is opened and again after
 * stopCamera().
 */
#include "camera/QtCameraView.h"

#include <QCamera>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMetaMethod>

namespace {
const QString noCameraCode = QStringLiteral("no-camera");
const QString noCameraText = QStringLiteral("No camera available");

// The largest format no wider than 1280 (decoding cost grows with the picture, and a QR
// code held up to a webcam needs no more), preferring raw frames over JPEG and then the
// higher frame rate; the smallest format when every one is wider.
QCameraFormat preferredFormat(const QList<QCameraFormat> &formats)
{
    // Widened to 64 bits before multiplying, so a huge resolution can't overflow int.
    auto area = [](const QCameraFormat &f) { return qint64(f.resolution().width()) * f.resolution().height(); };
    // Area decides first: 1280x720 (921600 pixels) beats 640x480 (307200) even as JPEG or at a
    // lower frame rate. On a full tie neither is better, so the format listed first stays.
    auto better = [&](const QCameraFormat &a, const QCameraFormat &b) {
        if (area(a) != area(b))
            return area(a) > area(b);
        const bool aJpeg = a.pixelFormat() == QVideoFrameFormat::Format_Jpeg;
        const bool bJpeg = b.pixelFormat() == QVideoFrameFormat::Format_Jpeg;
        if (aJpeg != bJpeg)
            return !aJpeg;
        return a.maxFrameRate() > b.maxFrameRate();
    };
    QCameraFormat best;
    QCameraFormat smallest;
    for (const QCameraFormat &f : formats) {
        if (f.isNull())
            continue;
        if (smallest.isNull() || area(f) < area(smallest))
            smallest = f;
        // Only the width is limited, so 1280x960 passes and beats 1280x720.
        if (f.resolution().width() <= 1280 && (best.isNull() || better(f, best)))
            best = f;
    }
    // Null when the list is empty or holds only null formats; useDevice() then sets no format on
    // the camera.
    return best.isNull() ? smallest : best;
}
} // namespace

QtCameraView::QtCameraView(QObject *parent)
    : CameraView(parent)
{
}

void QtCameraView::connectNotify(const QMetaMethod &signal)
{
    // Qt calls this for every connection to a signal of this object, so other signals are filtered
    // out and the device list isn't polled on their account.
    if (signal == QMetaMethod::fromSignal(&CameraView::camerasChanged))
        pollPresence([] { return std::optional<bool>(!QMediaDevices::videoInputs().isEmpty()); });
}

bool QtCameraView::hasCamera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

QWidget *QtCameraView::createView(CameraViewOptions options, QWidget *parent)
{
    // Read before `options` is moved into the preview, since the controller needs it afterwards.
    const CameraPosition position = options.position;
    auto *view = new CameraPreview(std::move(options), parent);
    view->setController(new QtCameraViewController(view, position));
    return view;
}

QtCameraViewController::QtCameraViewController(CameraPreview *view, CameraPosition preferred)
    : CameraPreviewController(view)
    , m_session(new QMediaCaptureSession(this))
    , m_device(pickDevice(QMediaDevices::videoInputs(), preferred))
{
    // The session keeps this sink while cameras are swapped, so useDevice() has only the camera to
    // replace.
    m_session->setVideoSink(view->videoSink());
}

CameraPosition QtCameraViewController::positionOf(const QCameraDevice &device)
{
    switch (device.position()) {
    case QCameraDevice::BackFace:
        return CameraPosition::back;
    case QCameraDevice::FrontFace:
        return CameraPosition::front;
    default:
        return CameraPosition::unspecified;
    }
}

QCameraDevice QtCameraViewController::pickDevice(const QList<QCameraDevice> &devices, CameraPosition position)
{
    if (devices.isEmpty())
        return {};
    // A request for `unspecified` skips the match. Otherwise it would take the first device that
    // reports no position, ahead of the system's default.
    for (const QCameraDevice &d : devices)
        if (position != CameraPosition::unspecified && positionOf(d) == position)
            return d;
    const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
    // The default is read separately from `devices` and may not be in it, hence the check; first()
    // is fine because an empty list has already returned.
    return devices.contains(fallback) ? fallback : devices.first();
}

void QtCameraViewController::startCamera()
{
    // Having no device is reported the same way as refused access.
    if (m_device.isNull()) {
        reportPermission(false);
        return;
    }
    useDevice(m_device);
}

void QtCameraViewController::useDevice(const QCameraDevice &device)
{
    // The old camera is released before the new one is made, so this controller never holds two at
    // once. Deleting it also clears the QPointer.
    if (m_camera) {
        m_camera->stop();
        m_session->setCamera(nullptr);
        delete m_camera;
    }
    if (view())
        view()->clearPicture();
    // startCamera() passes m_device itself, in which case this assigns it to itself and changes
    // nothing.
    m_device = device;
    auto *camera = new QCamera(device, this);
    const QCameraFormat format = preferredFormat(device.videoFormats());
    if (!format.isNull())
        camera->setCameraFormat(format);
    // Access refused (or the device busy or gone) shows as an error before the camera runs.
    connect(camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &) {
        if (error != QCamera::NoError)
            reportPermission(false);
    });
    connect(camera, &QCamera::activeChanged, this, [this](bool active) {
        if (active)
            reportPermission(true);
    });
    // The handlers are connected before start(), so an error or activation raised while starting
    // still reaches them.
    m_camera = camera;
    m_session->setCamera(camera);
    camera->start();
}

void QtCameraViewController::throwWithoutCamera() const
{
    if (!m_camera)
        throw CameraError(noCameraCode, noCameraText);
}

QCoro::Task<> QtCameraViewController::resumeCamera()
{
    // A throw inside these coroutines is kept in the task and reaches the caller when it awaits
    // the result.
    ensureLive();
    throwWithoutCamera();
    // Restarts the camera useDevice() set up, with its format and handlers; no device is looked up
    // again.
    m_camera->start();
    co_return;
}

QCoro::Task<> QtCameraViewController::toggleFlash()
{
    ensureLive();
    // The torch is tried before the flash. Whatever mode isn't On becomes On, so Auto also turns
    // On. Without a camera both tests fail and the call ends in the same error as a camera without
    // a light.
    if (m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn)) {
        m_camera->setTorchMode(m_camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff : QCamera::TorchOn);
    } else if (m_camera && m_camera->isFlashModeSupported(QCamera::FlashOn)) {
        m_camera->setFlashMode(m_camera->flashMode() == QCamera::FlashOn ? QCamera::FlashOff : QCamera::FlashOn);
    } else {
        throw CameraError(QStringLiteral("404"), CameraError::flashUnsupported);
    }
    co_return;
}

QCoro::Task<std::optional<bool>> QtCameraViewController::getFlashStatus()
{
    ensureLive();
    // No value means there is no camera, which callers can tell apart from a light that is off.
    if (!m_camera)
        co_return std::nullopt;
    if (m_camera->isTorchModeSupported(QCamera::TorchOn))
        co_return m_camera->torchMode() == QCamera::TorchOn;
    co_return m_camera->flashMode() == QCamera::FlashOn;
}

QCoro::Task<CameraPosition> QtCameraViewController::flipCamera()
{
    ensureLive();
    // Read afresh, so a camera plugged in after this controller was made can be reached.
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (devices.isEmpty())
        throw CameraError(noCameraCode, noCameraText);
    const CameraPosition now = positionOf(m_device);
    QCameraDevice next;
    // The camera looking the other way, where the system says which way each looks ...
    if (now != CameraPosition::unspecified) {
        const CameraPosition other = now == CameraPosition::back ? CameraPosition::front : CameraPosition::back;
        // The loop runs to the end, so of several matching cameras the last one listed is taken.
        for (const QCameraDevice &d : devices)
            if (positionOf(d) == other)
                next = d;
    }
    // ... otherwise the next one in the system's list.
    if (next.isNull()) {
        // With three devices and the current one at index 2, (2 + 1) % 3 wraps to 0. A current
        // device that was unplugged gives -1 and the first is used.
        const qsizetype at = devices.indexOf(m_device);
        next = devices.at(at < 0 ? 0 : (at + 1) % devices.size());
    }
    // With a single device `next` is the current one, and a camera already open on it is left
    // alone.
    if (next != m_device || !m_camera)
        useDevice(next);
    co_return positionOf(m_device);
}

QCoro::Task<CameraPosition> QtCameraViewController::getCameraInfo()
{
    ensureLive();
    throwWithoutCamera();
    co_return positionOf(m_device);
}

void QtCameraViewController::stopCamera()
{
    // Deleting the camera nulls m_camera, so later calls see that there is none. The sink is
    // detached even when no camera was opened.
    if (m_camera) {
        m_camera->stop();
        m_session->setCamera(nullptr);
        delete m_camera;
    }
    m_session->setVideoSink(nullptr);
}
