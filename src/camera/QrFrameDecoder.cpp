/*
 * Turns camera frames into scanned codes without holding up the thread that delivers them. A
 * submitted frame first passes a gate that admits one at a time and spaces out their starts; an
 * admitted frame goes to the global thread pool, is reduced to a grey image and searched by ZXing.
 * The worker then reopens the gate and posts the result to the decoder's thread, where the signals
 * are emitted. Decoder and worker share a state block that outlives the decoder, and its mutex
 * settles whether there is still someone to report to.
 */
#include "camera/QrFrameDecoder.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>

// The interval runs from start to start. With 200 ms and a start at 1000, a frame at 1150 is
// refused and one at 1200 passes if the first is done. A refusal changes nothing, so refused
// frames do not push the next start back. The gate has no lock of its own; callers must hold one.
bool FrameGate::tryStart(qint64 nowMs)
{
    if (m_busy || (m_lastStart && nowMs - *m_lastStart < m_interval))
        return false;
    m_busy = true;
    m_lastStart = nowMs;
    return true;
}

namespace {
// A steady clock never jumps when the system time is set. Its zero point is arbitrary, so only
// differences mean anything.
qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ZXing::BarcodeFormat zxingFormat(CodeFormat format)
{
    using ZXing::BarcodeFormat;
    // Without a default label, a compiler that checks enum switches can point out a format added
    // later; the return below catches values outside the enum.
    switch (format) {
    case CodeFormat::aztec:
        return BarcodeFormat::Aztec;
    case CodeFormat::codabar:
        return BarcodeFormat::Codabar;
    case CodeFormat::code39:
        return BarcodeFormat::Code39;
    case CodeFormat::code93:
        return BarcodeFormat::Code93;
    case CodeFormat::code128:
        return BarcodeFormat::Code128;
    case CodeFormat::dataBar:
        return BarcodeFormat::DataBar;
    case CodeFormat::dataBarExpanded:
        return BarcodeFormat::DataBarExpanded;
    case CodeFormat::dataMatrix:
        return BarcodeFormat::DataMatrix;
    case CodeFormat::ean8:
        return BarcodeFormat::EAN8;
    case CodeFormat::ean13:
        return BarcodeFormat::EAN13;
    case CodeFormat::itf:
        return BarcodeFormat::ITF;
    case CodeFormat::maxiCode:
        return BarcodeFormat::MaxiCode;
    case CodeFormat::microQrCode:
        return BarcodeFormat::MicroQRCode;
    case CodeFormat::pdf417:
        return BarcodeFormat::PDF417;
    case CodeFormat::qrCode:
        return BarcodeFormat::QRCode;
    case CodeFormat::upcA:
        return BarcodeFormat::UPCA;
    case CodeFormat::upcE:
        return BarcodeFormat::UPCE;
    }
    return BarcodeFormat::QRCode;
}

CodeFormat codeFormat(ZXing::BarcodeFormat format)
{
    using ZXing::BarcodeFormat;
    switch (format) {
    case BarcodeFormat::Aztec:
        return CodeFormat::aztec;
    case BarcodeFormat::Codabar:
        return CodeFormat::codabar;
    case BarcodeFormat::Code39:
        return CodeFormat::code39;
    case BarcodeFormat::Code93:
        return CodeFormat::code93;
    case BarcodeFormat::Code128:
        return CodeFormat::code128;
    case BarcodeFormat::DataBar:
        return CodeFormat::dataBar;
    case BarcodeFormat::DataBarExpanded:
        return CodeFormat::dataBarExpanded;
    case BarcodeFormat::DataMatrix:
        return CodeFormat::dataMatrix;
    case BarcodeFormat::EAN8:
        return CodeFormat::ean8;
    case BarcodeFormat::EAN13:
        return CodeFormat::ean13;
    case BarcodeFormat::ITF:
        return CodeFormat::itf;
    case BarcodeFormat::MaxiCode:
        return CodeFormat::maxiCode;
    case BarcodeFormat::MicroQRCode:
        return CodeFormat::microQrCode;
    case BarcodeFormat::PDF417:
        return CodeFormat::pdf417;
    case BarcodeFormat::UPCA:
        return CodeFormat::upcA;
    case BarcodeFormat::UPCE:
        return CodeFormat::upcE;
    // Covers QR codes themselves as well as formats with no counterpart here.
    default:
        return CodeFormat::qrCode;
    }
}

// One byte of every `step`, starting at `offset`, of each row of a mapped plane.
QImage pickBytes(const uchar *bits, int bytesPerLine, int width, int height, int offset, int step)
{
    // The last byte read in a row must lie within it: for 640 pixels at offset 1 and step 2 that
    // is 1 + 639 * 2 + 1 = 1280 bytes. The null image returned otherwise lets the caller try
    // another way.
    if (!bits || width <= 0 || height <= 0 || bytesPerLine < offset + (width - 1) * step + 1)
        return {};
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        // Widened before multiplying, so the position in a large plane cannot overflow an int.
        const uchar *in = bits + qsizetype(y) * bytesPerLine + offset;
        uchar *out = grey.scanLine(y);
        if (step == 1) {
            // Copies just the pixels, because the padding at the end of a row may differ between
            // the two images.
            std::memcpy(out, in, size_t(width));
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = in[qsizetype(x) * step];
        }
    }
    return grey;
}

QImage greyOf(const QImage &image)
{
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_Grayscale8);
}
} // namespace

QImage QrFrameDecoder::luminance(const QVideoFrame &source)
{
    // Mapping needs a non-const frame; this copy is a cheap handle to the same data.
    QVideoFrame frame(source);
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return {};
    const int w = frame.width();
    const int h = frame.height();
    const uchar *bits = frame.bits(0);
    const int stride = frame.bytesPerLine(0);
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    QImage grey;
    switch (format) {
    // Planar and semi-planar YUV: the first plane is the luma itself.
    case QVideoFrameFormat::Format_Y8:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
        grey = pickBytes(bits, stride, w, h, 0, 1);
        break;
    // 16-bit luma with the value in the high bits: the high byte (little-endian).
    case QVideoFrameFormat::Format_Y16:
    case QVideoFrameFormat::Format_P010:
    case QVideoFrameFormat::Format_P016:
        // A sample 0xABCD is stored as CD AB, so offset 1 keeps AB.
        grey = pickBytes(bits, stride, w, h, 1, 2);
        break;
    // Packed 4:2:2: Y U Y V and U Y V Y.
    case QVideoFrameFormat::Format_YUYV:
        // Four pixels are stored as Y U Y V Y U Y V; bytes 0, 2, 4 and 6 are their luma.
        grey = pickBytes(bits, stride, w, h, 0, 2);
        break;
    case QVideoFrameFormat::Format_UYVY:
        grey = pickBytes(bits, stride, w, h, 1, 2);
        break;
    // Many webcams send each frame as a JPEG picture.
    case QVideoFrameFormat::Format_Jpeg:
        grey = greyOf(QImage::fromData(bits, frame.mappedBytes(0)));
        break;
    default: {
        // For RGB-like formats, a QImage is laid over the mapped bytes without copying them; the
        // conversion to grey then makes pixels of its own.
        const QImage::Format imageFormat = QVideoFrameFormat::imageFormatFromPixelFormat(format);
        if (imageFormat != QImage::Format_Invalid && bits)
            grey = greyOf(QImage(bits, w, h, stride, imageFormat));
        break;
    }
    }
    // The mapped bytes must not be read after this, which is why each branch above leaves a grey
    // image that owns its pixels.
    frame.unmap();
    // Last resort for formats with no branch or matching image format, and for rows too short for
    // their width. A JPEG that did not decode stays null.
    if (grey.isNull() && format != QVideoFrameFormat::Format_Jpeg)
        grey = greyOf(frame.toImage());
    return grey;
}

std::optional<ScannedCode> QrFrameDecoder::decode(const QImage &luminance, const QList<CodeFormat> &formats)
{
    if (luminance.isNull())
        return std::nullopt;
    const QImage grey = luminance.format() == QImage::Format_Grayscale8 ? luminance : greyOf(luminance);
    // The formats are combined as flags, so duplicates do no harm; an empty list leaves the set
    // empty, which ZXing takes as no restriction.
    ZXing::BarcodeFormats wanted;
    for (CodeFormat f : formats)
        wanted |= zxingFormat(f);
    ZXing::Result result;
    try {
        // The view only points at the pixels, so the grey image must live until the call returns.
        // The row length is passed because rows may be padded.
        result = ZXing::ReadBarcode(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(),
                                                     ZXing::ImageFormat::Lum, int(grey.bytesPerLine())),
                                    ZXing::DecodeHints().setFormats(wanted));
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!result.isValid())
        return std::nullopt;
    ScannedCode code;
    code.format = codeFormat(result.format());
    // A code of raw bytes carries no text, whatever characters its bytes happen to give.
    if (result.contentType() != ZXing::ContentType::Binary) {
        // Empty text is not stored, but the code still counts as found, with its format.
        const QString text = QString::fromStdString(result.text());
        if (!text.isEmpty())
            code.text = text;
    }
    return code;
}

// Held jointly by the decoder and a running worker. The mutex guards the gate and the receiver;
// the formats are read without it because they never change after construction, and the counters
// are atomic.
struct QrFrameDecoder::Shared {
    std::mutex mutex;
    FrameGate gate;
    Clock clock;
    QList<CodeFormat> formats;
    // Cleared (under the mutex) when the decoder goes, so a worker never posts to it after.
    QrFrameDecoder *receiver = nullptr;
    std::atomic<quint64> taken{0};
    std::atomic<quint64> dropped{0};

    Shared(qint64 interval, Clock c, QList<CodeFormat> f)
        : gate(interval)
        , clock(std::move(c))
        , formats(std::move(f))
    {
    }
};

QrFrameDecoder::QrFrameDecoder(QList<CodeFormat> formats, qint64 minIntervalMs, Clock clock, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>(minIntervalMs, clock ? std::move(clock) : Clock(steadyMilliseconds),
                                        std::move(formats)))
{
    // Lets a code travel through queued signal connections between threads.
    qRegisterMetaType<ScannedCode>();
    m_shared->receiver = this;
}

QrFrameDecoder::~QrFrameDecoder()
{
    // Waits at most for a worker that is posting, not for a whole decode. Whoever gets the lock
    // first decides: the result is posted before the receiver goes, or not at all.
    const std::lock_guard lock(m_shared->mutex);
    m_shared->receiver = nullptr;
}

bool QrFrameDecoder::submit(const QVideoFrame &frame)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        // The receiver is tested first, so the gate is not taken without one. The clock runs under
        // the mutex, so it must not call submit() itself.
        if (!m_shared->receiver || !m_shared->gate.tryStart(m_shared->clock())) {
            ++m_shared->dropped;
            return false;
        }
    }
    // Counted before the worker starts, so the total already includes a frame when its result is
    // reported.
    ++m_shared->taken;
    std::shared_ptr<Shared> shared = m_shared;
    // The worker captures the shared state and the frame, not the decoder, and calls only static
    // functions, so the decoder may be deleted during the decode.
    QThreadPool::globalInstance()->start([shared, frame] {
        std::optional<ScannedCode> code;
        // Nothing may escape here: the gate would stay busy and refuse all later frames.
        try {
            code = decode(luminance(frame), shared->formats);
        } catch (...) {
            // A frame that cannot be read is a frame without a code.
        }
        const std::lock_guard lock(shared->mutex);
        // Reopened whether or not a code was found or the decoder still exists. The next frame can
        // be taken before this result is delivered.
        shared->gate.finish();
        if (QrFrameDecoder *receiver = shared->receiver) {
            // Posted while the mutex keeps the receiver alive; Qt drops the event if the
            // receiver is deleted before it runs.
            QMetaObject::invokeMethod(
                receiver,
                [receiver, code] {
                    // Sent for each reported frame, and ahead of the code itself when there is
                    // one.
                    Q_EMIT receiver->frameDecoded(code.has_value());
                    if (code)
                        Q_EMIT receiver->codeFound(*code);
                },
                Qt::QueuedConnection);
        }
    });
    return true;
}

quint64 QrFrameDecoder::takenFrames() const
{
    // Read without the mutex, so a camera thread inside submit() is not held up. Taken and dropped
    // frames add up to the calls made once no submit() is running.
    return m_shared->taken.load();
}

quint64 QrFrameDecoder::droppedFrames() const
{
    return m_shared->dropped.load();
}
