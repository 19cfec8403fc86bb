/*
 * Stands in for a real camera by filming a still picture. A picture drawn here, usually a phone
 * showing a QR code, becomes one video frame held by the camera view; a timer in each controller
 * puts copies of it into the sink of its preview, from where it travels like any camera frame.
 * Each controller fixes whether its camera is usable when it is built, so settings must be made
 * before the view is created. The flash and camera questions are coroutines that can be held open
 * until they are answered from outside.
 */
#include "camera/PictureCameraView.h"

#include "camera/VideoFrames.h"

#include <QCoroSignal>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVideoSink>

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {
// The code's modules, one pixel each, black on white, with the standard quiet zone.
QImage codeImage(const QByteArray &content, ZXing::CharacterSet encoding)
{
    // Asking for size 0 x 0 gives the smallest matrix, one cell per module. The smallest QR code,
    // 21 modules wide, comes out as 21 + 2 * 4 = 29 pixels.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setMargin(4)
                                        .setEncoding(encoding)
                                        .encode(content.toStdString(), 0, 0);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        // Rows are fetched one by one because QImage pads each to a multiple of 4 bytes: 29 pixels
        // take 32.
        uchar *row = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            row[x] = matrix.get(x, y) ? 0 : 255;
    }
    return image;
}

// A phone held up in front of the camera over a counter top, its screen showing `screen`
// (or a few lines of text when there is no code to show).
QImage scene(const QImage &screen, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient counter(0, 0, size.width(), size.height());
    counter.setColorAt(0, QColor(0x8d, 0x6e, 0x58));
    counter.setColorAt(1, QColor(0x4e, 0x3b, 0x31));
    // A new QImage holds undefined pixels, so this opaque fill must cover the whole picture before
    // anything translucent is blended over it.
    p.fillRect(picture.rect(), counter);
    // A light from the upper left.
    QRadialGradient light(size.width() * 0.25, size.height() * 0.2, size.width() * 0.6);
    light.setColorAt(0, QColor(255, 255, 255, 70));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(picture.rect(), light);

    const double phoneH = size.height() * 0.78;
    const double phoneW = phoneH * 0.52;
    const QRectF phone(size.width() / 2.0 - phoneW / 2, size.height() / 2.0 - phoneH / 2, phoneW, phoneH);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(phone.translated(8, 10), phoneW * 0.12, phoneW * 0.12);
    p.setBrush(QColor(0x1c, 0x1c, 0x1e));
    p.drawRoundedRect(phone, phoneW * 0.12, phoneW * 0.12);
    const QRectF display = phone.adjusted(phoneW * 0.05, phoneW * 0.07, -phoneW * 0.05, -phoneW * 0.07);
    p.setBrush(Qt::white);
    p.drawRoundedRect(display, phoneW * 0.06, phoneW * 0.06);

    // At 1280 x 720 the phone is 561.6 high and 292 wide, its display 262.8 wide, and the side
    // about 241.8.
    const double side = display.width() * 0.92;
    const QRectF codeArea(display.center().x() - side / 2, display.center().y() - side / 2, side, side);
    if (!screen.isNull()) {
        // Whole pixels per module keep the code crisp, as a phone screen shows it.
        const int scale = std::max(1, int(side / screen.width()));
        // With a side of 241.8, a 29-pixel code gets scale 8 and is drawn 232 wide. The lower
        // limit of 1 keeps a very dense code from shrinking to nothing.
        const QSizeF drawn(screen.width() * scale, screen.height() * scale);
        const QRectF target(codeArea.center().x() - drawn.width() / 2, codeArea.center().y() - drawn.height() / 2,
                            drawn.width(), drawn.height());
        // Smoothing would blur the module edges when the small image is enlarged.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, screen);
    } else {
        p.setBrush(QColor(0xd0, 0xd4, 0xdc));
        for (int i = 0; i < 6; ++i) {
            const double w = codeArea.width() * (i % 2 ? 0.6 : 0.85);
            p.drawRoundedRect(
                QRectF(codeArea.left(), codeArea.top() + i * codeArea.height() / 6, w, codeArea.height() / 14), 4, 4);
        }
    }
    // Painting ends before the image is handed over, so no painter is still active on it.
    p.end();
    return picture;
}
} // namespace

QImage PictureCameraView::qrPicture(const QByteArray &text, QSize size)
{
    return scene(codeImage(text, ZXing::CharacterSet::UTF8), size);
}

QImage PictureCameraView::binaryQrPicture(QSize size)
{
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    return scene(codeImage(QByteArray("\x00\x01\xff\xfe\x80", 5), ZXing::CharacterSet::BINARY), size);
}

QImage PictureCameraView::plainPicture(QSize size)
{
    return scene(QImage(), size);
}

PictureCameraView::PictureCameraView(QObject *parent)
    : CameraView(parent)
{
}

void PictureCameraView::setCameraPresent(bool present)
{
    // Setting the same state again announces nothing.
    if (present == m_present)
        return;
    m_present = present;
    Q_EMIT camerasChanged(present);
}

// Running controllers read the frame at each tick, so a new picture shows up within one interval.
// A null picture leaves their timers running but sends nothing.
void PictureCameraView::showPicture(const QImage &picture)
{
    // A webcam's usual frames: the luma plane and interleaved chroma.
    m_frame = picture.isNull() ? QVideoFrame() : VideoFrames::fromImage(picture, QVideoFrameFormat::Format_NV12);
}

// Releases the questions waiting now. The hold itself stays on, so a later question waits for
// another call.
void PictureCameraView::answerQuestions()
{
    Q_EMIT questionsAnswered();
}

QWidget *PictureCameraView::createView(CameraViewOptions options, QWidget *parent)
{
    // Read before the options are moved into the view below, which may leave them empty.
    const CameraPosition position =
        options.position == CameraPosition::unspecified ? CameraPosition::back : options.position;
    auto *view = new CameraPreview(std::move(options), parent);
    view->setDecoding(m_decoding);
    auto *controller = new PictureViewController(view, this, position);
    // Only a guarded pointer is kept, since the view takes ownership; a second view replaces the
    // first one here.
    m_controller = controller;
    view->setController(controller);
    return view;
}

// Copies what the camera can do now, so unplugging it or withdrawing permission later does not
// change this controller.
PictureViewController::PictureViewController(CameraPreview *view, PictureCameraView *camera, CameraPosition position)
    : CameraPreviewController(view)
    , m_camera(camera)
    , m_frames(new QTimer(this))
    , m_usable(camera->m_present && camera->m_granted)
    , m_flashSupported(camera->m_flashSupported)
    , m_position(position)
{
    m_frames->setInterval(camera->m_frameIntervalMs);
    connect(m_frames, &QTimer::timeout, this, &PictureViewController::deliverFrame);
}

void PictureViewController::startCamera()
{
    if (m_usable)
        m_frames->start();
    // Reported in both cases: a refused camera sends no frames but still gives its answer.
    reportPermission(m_usable);
}

void PictureViewController::stopCamera()
{
    m_frames->stop();
}

bool PictureViewController::isFilming() const
{
    return m_frames->isActive();
}

void PictureViewController::deliverFrame()
{
    // Camera and view are guarded pointers, as either may be deleted while the timer still runs.
    if (m_camera && view() && m_camera->pictureFrame().isValid())
        view()->videoSink()->setVideoFrame(VideoFrames::copy(m_camera->pictureFrame()));
}

QCoro::Task<> PictureViewController::waitForAnswer(QPointer<PictureViewController> self)
{
    // The guarded pointer is a by-value parameter of a static coroutine, so it can be checked
    // after the wait even if the controller is gone.
    QPointer<PictureCameraView> camera = self ? self->m_camera : nullptr;
    if (camera && camera->m_holdQuestions)
        co_await qCoro(camera.data(), &PictureCameraView::questionsAnswered);
    // The view may have gone meanwhile.
    if (!self)
        throw CameraError(QStringLiteral("disposed"), QStringLiteral("The camera was released"));
    // Still existing is not enough: a disposed controller ends the question here too.
    self->ensureLive();
}

QCoro::Task<> PictureViewController::resumeCamera()
{
    ensureLive();
    // Counted before the usability check, so a failed attempt counts but a call after disposal
    // does not. Unlike the questions below, this one is never held.
    ++m_resumeCalls;
    if (!m_usable)
        throw CameraError(QStringLiteral("no-camera"), QStringLiteral("No camera available"));
    m_frames->start();
    co_return;
}

QCoro::Task<> PictureViewController::toggleFlash()
{
    ensureLive();
    ++m_flashToggles;
    // Counted before the wait, so a held question can already be seen. If the controller goes
    // meanwhile, this throws, and no member is touched afterwards.
    co_await waitForAnswer(this);
    if (!m_usable || !m_flashSupported)
        throw CameraError(QStringLiteral("404"), CameraError::flashUnsupported);
    m_flashOn = !m_flashOn;
}

QCoro::Task<std::optional<bool>> PictureViewController::getFlashStatus()
{
    ensureLive();
    ++m_flashQuestions;
    co_await waitForAnswer(this);
    // An unusable camera gives no status instead of an error. One without a flash answers false,
    // because toggling it throws before the flag changes.
    if (!m_usable)
        co_return std::nullopt;
    co_return m_flashOn;
}

QCoro::Task<CameraPosition> PictureViewController::flipCamera()
{
    ensureLive();
    ++m_flipCalls;
    co_await waitForAnswer(this);
    if (!m_usable)
        throw CameraError(QStringLiteral("no-camera"), QStringLiteral("No camera available"));
    // Changed only after the wait, so a held flip still shows the old side.
    m_position = m_position == CameraPosition::back ? CameraPosition::front : CameraPosition::back;
    co_return m_position;
}

QCoro::Task<CameraPosition> PictureViewController::getCameraInfo()
{
    ensureLive();
    ++m_cameraQuestions;
    co_await waitForAnswer(this);
    if (!m_usable)
        throw CameraError(QStringLiteral("no-camera"), QStringLiteral("No camera available"));
    co_return m_position;
}
