/*
 * Builds video frames from still images and duplicates existing frames. fromImage() settles size
 * and format first, then maps a new frame and fills it in one of three ways: ARGB bytes one by
 * one, whole rows for layouts QImage shares, or computed YUV. copy() maps both frames and copies
 * plane by plane. Both return an invalid frame on failure, and both use bytesPerLine() to find
 * rows, because rows may be padded.
 */
#include "camera/VideoFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
struct Yuv {
    uchar y, u, v;
};

uchar clampByte(double v)
{
    // Rounds, then clamps, then narrows: without the clamp 256 would wrap to 0 in a uchar.
    return uchar(std::clamp(int(std::lround(v)), 0, 255));
}

// BT.601, video range (Y 16..235, U and V 16..240).
Yuv toYuv(QRgb c)
{
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    // White (255, 255, 255) gives Y = 16 + 219 = 235 and U = V = 128. Pure red gives Y 81, U 90
    // and V 240.
    return {clampByte(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255),
            clampByte(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255),
            clampByte(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)};
}

// True for the formats made here in which neighbouring pixels share chroma. It decides both the
// cut to even size and the YUV path, so a new format of this kind must be added here.
bool isSubsampled(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_YUYV:
    case QVideoFrameFormat::Format_UYVY:
        return true;
    default:
        return false;
    }
}
} // namespace

QVideoFrame VideoFrames::fromImage(const QImage &source, QVideoFrameFormat::PixelFormat format)
{
    if (source.isNull())
        return {};
    QSize size = source.size();
    // Clearing the lowest bit turns 5x3 into 4x2. A picture one pixel wide becomes 0 wide and is
    // refused just below.
    if (isSubsampled(format))
        size = QSize(size.width() & ~1, size.height() & ~1);
    if (size.isEmpty())
        return {};

    const QImage::Format rgbFormat = QVideoFrameFormat::imageFormatFromPixelFormat(format);
    // Y8 takes the YUV path for its luma but isn't subsampled, so it keeps odd sizes.
    const bool yuv = format == QVideoFrameFormat::Format_Y8 || isSubsampled(format);
    // Bytes A R G B, which no QImage format matches on a little-endian machine.
    const bool argbBytes = format == QVideoFrameFormat::Format_ARGB8888 || format == QVideoFrameFormat::Format_XRGB8888;
    // Formats that none of the three paths can write are refused before a frame is created.
    if (!yuv && !argbBytes && rgbFormat == QImage::Format_Invalid)
        return {};

    QVideoFrameFormat frameFormat(size, format);
    if (yuv) {
        frameFormat.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
        frameFormat.setColorRange(QVideoFrameFormat::ColorRange_Video);
    }
    QVideoFrame frame(frameFormat);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};

    const int w = size.width();
    const int h = size.height();
    if (argbBytes) {
        // In this format each pixel is a QRgb, and qRed() and its companions read it by value, so
        // the bytes written below come out the same on any byte order.
        const QImage rgb = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            uchar *out = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
            for (int x = 0; x < w; ++x) {
                out[4 * x] = uchar(qAlpha(in[x]));
                out[4 * x + 1] = uchar(qRed(in[x]));
                out[4 * x + 2] = uchar(qGreen(in[x]));
                out[4 * x + 3] = uchar(qBlue(in[x]));
            }
        }
        frame.unmap();
        return frame;
    }
    if (!yuv) {
        // Converting to the QImage format with the matching layout lets the rows be copied
        // unchanged. They go one at a time because image and frame may pad their lines
        // differently.
        const QImage rgb = source.convertToFormat(rgbFormat);
        for (int y = 0; y < h; ++y)
            std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), rgb.constScanLine(y), size_t(w) * 4);
        frame.unmap();
        return frame;
    }

    // Converted once, so that pixel() can read every scan line as QRgb.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    auto pixel = [&rgb](int x, int y) { return toYuv(reinterpret_cast<const QRgb *>(rgb.constScanLine(y))[x]); };
    // Chroma of the 2 x `rows` block at (x, y), averaged.
    auto chroma = [&](int x, int y, int rows) {
        int u = 0, v = 0;
        for (int dy = 0; dy < rows; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const Yuv p = pixel(x + dx, y + dy);
                u += p.u;
                v += p.v;
            }
        const int n = 2 * rows;
        // Adding n / 2 rounds to nearest: four samples summing to 510 give (510 + 2) / 4 = 128,
        // where plain division would give 127.
        return std::pair<uchar, uchar>(uchar((u + n / 2) / n), uchar((v + n / 2) / n));
    };

    switch (format) {
    case QVideoFrameFormat::Format_YUYV:
    case QVideoFrameFormat::Format_UYVY: {
        const bool yFirst = format == QVideoFrameFormat::Format_YUYV;
        for (int y = 0; y < h; ++y) {
            uchar *row = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
            for (int x = 0; x < w; x += 2) {
                // One row only, as these packed formats share chroma between two pixels across but
                // not between rows. The even width keeps x + 1 inside the picture.
                const auto [u, v] = chroma(x, y, 1);
                // Two pixels take four bytes, so the pair starting at x = 6 begins at byte 12.
                uchar *out = row + qsizetype(x) * 2;
                const uchar y0 = pixel(x, y).y, y1 = pixel(x + 1, y).y;
                if (yFirst) {
                    out[0] = y0, out[1] = u, out[2] = y1, out[3] = v;
                } else {
                    out[0] = u, out[1] = y0, out[2] = v, out[3] = y1;
                }
            }
        }
        break;
    }
    default: {
        // Plane 0 holds one luma byte per pixel, at full size, for Y8 and the planar formats
        // alike.
        for (int y = 0; y < h; ++y) {
            uchar *row = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
            for (int x = 0; x < w; ++x)
                row[x] = pixel(x, y).y;
        }
        if (format == QVideoFrameFormat::Format_Y8)
            break;
        // Each chroma sample covers a 2x2 block, so these planes have half the rows and half the
        // columns.
        for (int y = 0; y < h / 2; ++y) {
            for (int x = 0; x < w / 2; ++x) {
                const auto [u, v] = chroma(x * 2, y * 2, 2);
                if (format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21) {
                    // Both chroma values sit side by side in plane 1, so pair x starts at byte 2x.
                    uchar *out = frame.bits(1) + qsizetype(y) * frame.bytesPerLine(1) + qsizetype(x) * 2;
                    const bool uFirst = format == QVideoFrameFormat::Format_NV12;
                    out[0] = uFirst ? u : v;
                    out[1] = uFirst ? v : u;
                } else {
                    // Three planes: U then V, or V then U for YV12.
                    const bool uFirst = format == QVideoFrameFormat::Format_YUV420P;
                    frame.bits(uFirst ? 1 : 2)[qsizetype(y) * frame.bytesPerLine(uFirst ? 1 : 2) + x] = u;
                    frame.bits(uFirst ? 2 : 1)[qsizetype(y) * frame.bytesPerLine(uFirst ? 2 : 1) + x] = v;
                }
            }
        }
        break;
    }
    }
    frame.unmap();
    return frame;
}

QVideoFrame VideoFrames::copy(const QVideoFrame &source)
{
    // map() isn't const, so it is called on a second handle to the same frame.
    QVideoFrame in(source);
    if (!in.isValid() || !in.map(QVideoFrame::ReadOnly))
        return {};
    QVideoFrame out(in.surfaceFormat());
    if (!out.map(QVideoFrame::WriteOnly)) {
        // The source is already mapped here and must be released before giving up.
        in.unmap();
        return {};
    }
    for (int plane = 0; plane < in.planeCount() && plane < out.planeCount(); ++plane) {
        const int inLine = in.bytesPerLine(plane);
        const int outLine = out.bytesPerLine(plane);
        if (inLine == outLine) {
            // Equal line lengths allow one copy of the whole plane, limited to the smaller of the
            // two mappings.
            std::memcpy(out.bits(plane), in.bits(plane),
                        size_t(std::min(in.mappedBytes(plane), out.mappedBytes(plane))));
            continue;
        }
        // Lines of 640 and 704 bytes in planes of 307200 and 337920 bytes both give 480 rows, and
        // 640 bytes of each are copied. A line length of 0 gives no rows rather than a division by
        // zero.
        const int rows = std::min(inLine > 0 ? in.mappedBytes(plane) / inLine : 0,
                                  outLine > 0 ? out.mappedBytes(plane) / outLine : 0);
        for (int row = 0; row < rows; ++row)
            std::memcpy(out.bits(plane) + qsizetype(row) * outLine, in.bits(plane) + qsizetype(row) * inLine,
                        size_t(std::min(inLine, outLine)));
    }
    out.unmap();
    in.unmap();
    return out;
}
