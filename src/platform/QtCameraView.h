#pragma once

#include "platform/CameraPreview.h"

#include <QCameraDevice>
#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QMediaDevices;

// The camera view on Qt Multimedia: the system's video inputs, watched for plugging in and
// out, each view a QCamera feeding the preview's video sink through a capture session.
class QtCameraView final : public CameraView {
    Q_OBJECT
public:
    explicit QtCameraView(QObject *parent = nullptr);

    bool hasCamera() override;
    QWidget *createView(CameraViewOptions options, QWidget *parent) override;

private:
    // The device list is watched from the first question on: loading the multimedia back-end
    // is left until something needs a camera.
    void watchDevices();

    QMediaDevices *m_devices = nullptr;
    bool m_present = false;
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
