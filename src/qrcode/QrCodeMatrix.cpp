/*
 * Asks ZXing for a QR code and copies its modules into a greyscale image, and separately works out
 * how large each module may be drawn. Both functions are static and keep no state between calls.
 */
#include "qrcode/QrCodeMatrix.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

QImage QrCodeMatrix::encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    try {
        // ZXing's level scale is 0..8 for QR codes: 4 is M (15 % of the code may be lost).
        const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                          .setEncoding(ZXing::CharacterSet::UTF8)
                                          .setEccLevel(4)
                                          .setMargin(0)
                                          .encode(text.toStdWString(), 0, 0);
        QImage image(bits.width(), bits.height(), QImage::Format_Grayscale8);
        for (int y = 0; y < bits.height(); ++y) {
            // QImage pads rows to a multiple of four bytes (21 modules take 24), so each row's
            // start is looked up.
            uchar *line = image.scanLine(y);
            for (int x = 0; x < bits.width(); ++x)
                line[x] = bits.get(x, y) ? 0 : 255;
        }
        return image;
    } catch (const std::exception &) {
        // Too long for any QR code version.
        return {};
    }
}

int QrCodeMatrix::pixelsPerModule(int modules, int side)
{
    if (modules <= 0 || side <= 0)
        return 0;
    // 25 modules with the quiet zone make 33: 200 pixels give 6 per module, 32 give 0.
    return side / (modules + 2 * quietZoneModules);
}
