#pragma once

#include "platform/CameraView.h"

#include <QImage>
#include <QPointer>
#include <QVideoFrame>
#include <QWidget>

#include <atomic>
#include <mutex>

class QVideoSink;
class QrFrameDecoder;
class CameraPreviewController;

// The widget of a camera view: shows the newest frame put into its video sink, scaled to
// cover the widget, under the scan overlay, and hands frames to a code decoder. Frames may
// arrive on any thread; only the newest is kept, and a frame shown late is simply replaced.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    CameraPreview(CameraViewOptions options, QWidget *parent = nullptr);
    ~CameraPreview() override;

    [[nodiscard]] QVideoSink *videoSink() const { return m_sink; }
    [[nodiscard]] QrFrameDecoder *decoder() const { return m_decoder; }
    [[nodiscard]] const CameraViewOptions &options() const { return m_options; }
    [[nodiscard]] QString key() const { return m_options.key; }

    // Takes ownership of the controller, and hands it to the creation callback on the next
    // turn of the event loop. The controller is disposed when the view goes.
    void setController(CameraPreviewController *controller);
    [[nodiscard]] CameraPreviewController *controller() const { return m_controller; }

    // Whether frames are handed to the decoder (on by default).
    void setDecoding(bool on) { m_decoding = on; }
    [[nodiscard]] bool isDecoding() const { return m_decoding; }

    // The newest frame received, or an invalid frame before the first one.
    [[nodiscard]] QVideoFrame currentFrame() const;
    // Drops the picture (the camera stopped or changed).
    void clearPicture();

Q_SIGNALS:
    void codeRead(const ScannedCode &code);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void receiveFrame(const QVideoFrame &frame);

    CameraViewOptions m_options;
    QVideoSink *m_sink;
    QrFrameDecoder *m_decoder;
    QPointer<CameraPreviewController> m_controller;
    std::atomic<bool> m_decoding{true};
    std::atomic<bool> m_repaintPending{false};

    mutable std::mutex m_frameMutex;
    QVideoFrame m_frame;
    quint64 m_frameNumber = 0;

    // The picture of the frame last painted, so a repaint without a new frame converts nothing.
    QImage m_picture;
    quint64 m_pictureNumber = 0;
};

// Common part of the controllers of a CameraPreview: the stream of codes read by the view,
// and its end when the controller is disposed.
class CameraPreviewController : public CameraViewController {
    Q_OBJECT
public:
    explicit CameraPreviewController(CameraPreview *view);

    void dispose() final;
    [[nodiscard]] bool isDisposed() const final { return m_disposed; }

protected:
    friend class CameraPreview;
    // Starts the camera once the view has scheduled its creation callback (so a permission
    // answer always comes after it).
    virtual void startCamera() = 0;
    // Stops the camera for good (called once, by dispose()).
    virtual void stopCamera() = 0;
    // Throws CameraError once disposed.
    void ensureLive() const;
    [[nodiscard]] CameraPreview *view() const { return m_view; }
    // Tells the view's owner whether the camera may be used, once per controller, on a later
    // turn of the event loop.
    void reportPermission(bool granted);

private:
    QPointer<CameraPreview> m_view;
    bool m_disposed = false;
    bool m_permissionReported = false;
};
