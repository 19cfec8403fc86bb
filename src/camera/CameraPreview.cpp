/*
 * Paints the newest camera frame and feeds frames to a QR decoder while decoding is on. Back-end
 * threads store frames through receiveFrame() under m_frameMutex, and paintEvent() turns the
 * stored frame into a picture on the GUI thread. The controller starts and stops the camera,
 * relays the codes read, and stays silent about them after dispose().
 */
#include "camera/CameraPreview.h"

#include "camera/QrFrameDecoder.h"

#include <QPainter>
#include <QTimer>
#include <QVideoSink>

// The decoder reads m_options.formats because the parameter has been moved from by then; this
// needs m_options declared before m_decoder.
CameraPreview::CameraPreview(CameraViewOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_sink(new QVideoSink(this))
    , m_decoder(new QrFrameDecoder(m_options.formats, QrFrameDecoder::defaultMinIntervalMs, {}, this))
{
    setObjectName(QStringLiteral("cameraView"));
    // Qt no longer erases the background, so paintEvent() must cover the whole area itself, which
    // its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Direct: back-ends deliver frames on their own threads; receiveFrame() only keeps the
    // newest frame and posts at most one repaint, so nothing piles up behind a slow window.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraPreview::receiveFrame, Qt::DirectConnection);
    connect(m_decoder, &QrFrameDecoder::codeFound, this, &CameraPreview::codeRead);
}

CameraPreview::~CameraPreview()
{
    // The camera stops before the sink it feeds goes.
    if (m_controller)
        m_controller->dispose();
    disconnect(m_sink, nullptr, this, nullptr);
}

// Takes ownership of the controller by making it a child of the view.
void CameraPreview::setController(CameraPreviewController *controller)
{
    m_controller = controller;
    if (!controller)
        return;
    controller->setParent(this);
    // onCreated runs from the event loop rather than inside this call, and is dropped if the
    // controller has been deleted or disposed by then.
    QPointer<CameraPreviewController> held(controller);
    QTimer::singleShot(0, this, [this, held] {
        if (held && !held->isDisposed() && m_options.onCreated)
            m_options.onCreated(held);
    });
    controller->startCamera();
}

QVideoFrame CameraPreview::currentFrame() const
{
    const std::lock_guard lock(m_frameMutex);
    return m_frame;
}

void CameraPreview::clearPicture()
{
    {
        const std::lock_guard lock(m_frameMutex);
        m_frame = QVideoFrame();
        // The number advances for an empty frame too; otherwise the next paint would keep showing
        // the cached picture.
        ++m_frameNumber;
    }
    update();
}

void CameraPreview::receiveFrame(const QVideoFrame &frame)
{
    {
        const std::lock_guard lock(m_frameMutex);
        m_frame = frame;
        ++m_frameNumber;
    }
    // If three frames arrive before the GUI thread runs, the first posts the repaint and the other
    // two only replace m_frame, so the single repaint shows the third.
    if (!m_repaintPending.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared when the posted call runs, so a later frame can post the next repaint.
                m_repaintPending = false;
                update();
            },
            Qt::QueuedConnection);
    }
    if (m_decoding && frame.isValid())
        m_decoder->submit(frame);
}

void CameraPreview::paintEvent(QPaintEvent *)
{
    // Only the handle is copied under the lock; the slow conversion to an image happens outside it
    // and does not hold up the camera thread.
    QVideoFrame frame;
    quint64 number = 0;
    {
        const std::lock_guard lock(m_frameMutex);
        frame = m_frame;
        number = m_frameNumber;
    }
    // Repaints without a new frame, such as after a resize, reuse the converted picture.
    if (number != m_pictureNumber) {
        m_picture = frame.isValid() ? frame.toImage() : QImage();
        m_pictureNumber = number;
    }

    QPainter p(this);
    const QRectF area(rect());
    p.fillRect(area, Qt::black);
    if (!m_picture.isNull()) {
        // Scaled to cover the whole view, centred, the overflow cut off.
        const QSizeF picture = m_picture.size();
        // The larger factor covers the view: 640 by 480 in 400 by 400 gives 0.625 and 0.833, so
        // the picture becomes about 533 by 400 and loses about 67 pixels on each side.
        const double scale = std::max(area.width() / picture.width(), area.height() / picture.height());
        const QSizeF shown(picture.width() * scale, picture.height() * scale);
        const QRectF target(area.center().x() - shown.width() / 2, area.center().y() - shown.height() / 2,
                            shown.width(), shown.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_picture);
    }
    m_options.overlay.paint(p, area, m_options.overlayMargin);
}

CameraPreviewController::CameraPreviewController(CameraPreview *view)
    : CameraViewController(view)
    , m_view(view)
{
    connect(view, &CameraPreview::codeRead, this, [this](const ScannedCode &code) {
        if (!m_disposed)
            Q_EMIT scanned(code);
    });
}

void CameraPreviewController::dispose()
{
    if (m_disposed)
        return;
    // Set before stopCamera(), so whatever that call triggers already finds the controller
    // disposed, and a nested dispose() returns at once.
    m_disposed = true;
    stopCamera();
    if (m_view) {
        m_view->setDecoding(false);
        m_view->clearPicture();
    }
    Q_EMIT streamClosed();
}

// Throws once dispose() has run; it does not check whether the camera is running.
void CameraPreviewController::ensureLive() const
{
    if (m_disposed)
        throw CameraError(QStringLiteral("disposed"), QStringLiteral("The camera was released"));
}

// Only the first answer is passed on. The flag is set before the call is posted, so a second
// report in the same turn is dropped, and disposal in between cancels the callback.
void CameraPreviewController::reportPermission(bool granted)
{
    if (m_permissionReported || m_disposed)
        return;
    m_permissionReported = true;
    QTimer::singleShot(0, this, [this, granted] {
        if (!m_disposed && m_view && m_view->options().onPermissionSet)
            m_view->options().onPermissionSet(this, granted);
    });
}
