#include "sandbox/QrImage.h"

#include <QBuffer>
#include <QImage>

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <cstring>
#include <exception>

namespace sandbox {

QByteArray QrImage::png(const QByteArray &text, int moduleSize)
{
    ZXing::BitMatrix matrix;
    try {
        // Width and height 0 give one pixel per module; we scale it ourselves so every module
        // stays a whole number of pixels and the code stays crisp.
        matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                     .setMargin(4)
                     .setEncoding(ZXing::CharacterSet::UTF8)
                     .encode(text.toStdString(), 0, 0);
    } catch (const std::exception &) {
        return {}; // too long for any QR version
    }
    const int scale = qMax(1, moduleSize);
    QImage image(matrix.width() * scale, matrix.height() * scale, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    // Rows are written as bits (most significant first in Format_Mono) and repeated scale times:
    // setPixel per pixel made a large history take seconds to encode.
    for (int y = 0; y < matrix.height(); ++y) {
        uchar *row = image.scanLine(y * scale);
        for (int x = 0; x < matrix.width(); ++x) {
            if (!matrix.get(x, y))
                continue;
            for (int px = x * scale; px < (x + 1) * scale; ++px)
                row[px >> 3] |= uchar(0x80 >> (px & 7));
        }
        for (int copy = 1; copy < scale; ++copy)
            std::memcpy(image.scanLine(y * scale + copy), row, size_t(image.bytesPerLine()));
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

std::optional<QByteArray> QrImage::decode(const QByteArray &imageData)
{
    QImage image;
    if (!image.loadFromData(imageData))
        return std::nullopt;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid())
        return std::nullopt;
    return QByteArray::fromStdString(result.text());
}

} // namespace sandbox
