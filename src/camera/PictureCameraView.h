#pragma once

#include "camera/CameraPreview.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QVideoFrame>

class QTimer;
class PictureViewController;

// A camera view without a camera, for tests and the screenshots tool: the "camera" films a
// still picture, delivering it as video frames at a steady rate into the same preview and
// decoder a real camera feeds. What the camera can do (be present, be allowed, have a flash)
// and whether its questions are answered at once are set from outside.
class PictureCameraView final : public CameraView {
    Q_OBJECT
public:
    static constexpr int defaultFrameIntervalMs = 33;

    explicit PictureCameraView(QObject *parent = nullptr);

    bool hasCamera() override { return m_present; }
    QWidget *createView(CameraViewOptions options, QWidget *parent) override;

    // Plugs the camera in or out (announced by camerasChanged()).
    void setCameraPresent(bool present);
    // Applies to views created afterwards.
    void setPermissionGranted(bool granted) { m_granted = granted; }
    void setFlashSupported(bool supported) { m_flashSupported = supported; }
    // Whether views hand their frames to the decoder (the screenshots tool shows a code
    // without signing in with it).
    void setDecoding(bool on) { m_decoding = on; }
    void setFrameInterval(int ms) { m_frameIntervalMs = ms; }

    // What the camera films from now on; a null picture films nothing.
    void showPicture(const QImage &picture);
    [[nodiscard]] const QVideoFrame &pictureFrame() const { return m_frame; }

    // While held, the flash and camera questions stay unanswered until answerQuestions().
    void setHoldQuestions(bool hold) { m_holdQuestions = hold; }
    void answerQuestions();

    // The controller of the newest view (null before the first, or once its view is gone).
    [[nodiscard]] PictureViewController *controller() const { return m_controller; }

    // Pictures to film, as a camera would see them at 1280 x 720: a QR code of `text` (UTF-8)
    // held in front of the camera; the same with a code of raw bytes, which holds no text;
    // and a scene without any code.
    static QImage qrPicture(const QByteArray &text, QSize size = {1280, 720});
    static QImage binaryQrPicture(QSize size = {1280, 720});
    static QImage plainPicture(QSize size = {1280, 720});

Q_SIGNALS:
    void questionsAnswered();

private:
    friend class PictureViewController;

    bool m_present = true;
    bool m_granted = true;
    bool m_flashSupported = true;
    bool m_decoding = true;
    bool m_holdQuestions = false;
    int m_frameIntervalMs = defaultFrameIntervalMs;
    QVideoFrame m_frame;
    QPointer<PictureViewController> m_controller;
};

class PictureViewController final : public CameraPreviewController {
    Q_OBJECT
public:
    PictureViewController(CameraPreview *view, PictureCameraView *camera, CameraPosition position);

    QCoro::Task<> resumeCamera() override;
    QCoro::Task<> toggleFlash() override;
    QCoro::Task<std::optional<bool>> getFlashStatus() override;
    QCoro::Task<CameraPosition> flipCamera() override;
    QCoro::Task<CameraPosition> getCameraInfo() override;

    // What was asked of it.
    [[nodiscard]] int resumeCalls() const { return m_resumeCalls; }
    [[nodiscard]] int flipCalls() const { return m_flipCalls; }
    [[nodiscard]] int flashToggles() const { return m_flashToggles; }
    [[nodiscard]] int flashQuestions() const { return m_flashQuestions; }
    [[nodiscard]] int cameraQuestions() const { return m_cameraQuestions; }
    [[nodiscard]] bool isFilming() const;
    [[nodiscard]] bool flashOn() const { return m_flashOn; }
    [[nodiscard]] CameraPosition position() const { return m_position; }

protected:
    void startCamera() override;
    void stopCamera() override;

private:
    // Completes when the question may be answered; throws CameraError when the controller
    // was disposed or deleted meanwhile (nothing of it may be touched then).
    static QCoro::Task<> waitForAnswer(QPointer<PictureViewController> self);
    void deliverFrame();

    QPointer<PictureCameraView> m_camera;
    QTimer *m_frames;
    bool m_usable;
    bool m_flashSupported;
    bool m_flashOn = false;
    CameraPosition m_position;
    int m_resumeCalls = 0;
    int m_flipCalls = 0;
    int m_flashToggles = 0;
    int m_flashQuestions = 0;
    int m_cameraQuestions = 0;
};
