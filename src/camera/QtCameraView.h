#pragma once

#include "camera/CameraPreview.h"

#include <QCameraDevice>
#include <QPointer>

class QCamera;
class QMediaCaptureSession;

// The camera view on Qt Multimedia: the system's video inputs, each view a QCamera feeding the
// preview's video sink through a capture session.
//
// Plugging in and out is noticed by reading the device list once a second while something
// listens to camerasChanged(). (A QMediaDevices object would tell at once, but in Qt 6.4 it
// also connects to the audio server, which warns on the console where none runs.) The
// multimedia back-end is loaded only when a camera is first asked about.
class QtCameraView final : public CameraView {
    Q_OBJECT
public:
    explicit QtCameraView(QObject *parent = nullptr);

    bool hasCamera() override;
    QWidget *createView(CameraViewOptions options, QWidget *parent) override;

protected:
    void connectNotify(const QMetaMethod &signal) override;
};

class QtCameraViewController final : public CameraPreviewController {
    Q_OBJECT
public:
    QtCameraViewController(CameraPreview *view, CameraPosition preferred);

    QCoro::Task<> resumeCamera() override;
    QCoro::Task<> toggleFlash() override;
    QCoro::Task<std::optional<bool>> getFlashStatus() override;
    QCoro::Task<CameraPosition> flipCamera() override;
    QCoro::Task<CameraPosition> getCameraInfo() override;

    // The camera that looks `position`, else the system's default one, else the first; a
    // null device when there is none.
    static QCameraDevice pickDevice(const QList<QCameraDevice> &devices, CameraPosition position);
    static CameraPosition positionOf(const QCameraDevice &device);

protected:
    void startCamera() override;
    void stopCamera() override;

private:
    // Makes `device` the camera in use and starts it.
    void useDevice(const QCameraDevice &device);
    void throwWithoutCamera() const;

    QMediaCaptureSession *m_session;
    QPointer<QCamera> m_camera;
    QCameraDevice m_device;
};
