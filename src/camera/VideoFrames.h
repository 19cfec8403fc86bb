#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>

// Video frames made from pictures, laid out as camera back-ends deliver them.
namespace VideoFrames {
// `image` as a frame in `format` (8-bit YUV in BT.601 video range, or 32-bit RGB); an invalid
// frame for the formats not made here. Odd sizes are cut to even for the subsampled formats.
QVideoFrame fromImage(const QImage &image, QVideoFrameFormat::PixelFormat format);
// A new frame holding a copy of `frame`'s pixels, as a camera delivers a new buffer for every
// frame (a video sink ignores a frame it already shows).
QVideoFrame copy(const QVideoFrame &frame);
} // namespace VideoFrames
