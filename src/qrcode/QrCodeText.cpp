/*
 * Reads a QR code's text through ZXing, from a greyscale copy of the picture.
 */
#include "qrcode/QrCodeText.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

std::optional<QString> readQrCodeText(const QImage &picture)
{
    if (picture.isNull())
        return std::nullopt;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into grey's pixels, so grey must outlive the read; the stride is passed
    // because QImage pads its rows.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true));
    if (!result.isValid() || result.contentType() == ZXing::ContentType::Binary)
        return std::nullopt;
    const QString text = QString::fromStdString(result.text());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}
