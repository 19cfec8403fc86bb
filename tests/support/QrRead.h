#pragma once

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QString>

// The text of the QR code in a picture of the screen, read back the way a phone would (a test
// that links ZXing); empty when there is none.
inline QString readQr(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const auto result = ZXing::ReadBarcode(ZXing::ImageView(gray.constBits(), gray.width(), gray.height(),
                                                            ZXing::ImageFormat::Lum, int(gray.bytesPerLine())),
                                           ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}
