#pragma once

#include <QImage>
#include <QString>

// The modules of the QR code of `text`, error correction M, one pixel per module, without the
// quiet zone (dark modules black, light ones white, Format_Grayscale8). A null image when the
// text does not fit in a QR code.
//
// Drawn with a whole number of pixels per module (nearest neighbour) and a quiet zone of
// `quietZoneModules` on every side, the code stays sharp for a camera at any size.
class QrCodeMatrix {
public:
    static constexpr int quietZoneModules = 4;

    [[nodiscard]] static QImage encode(const QString &text);
    // The largest whole number of pixels per module with which a code `modules` modules
    // across, with its quiet zone on both sides, fits in `side` pixels; 0 when none does.
    [[nodiscard]] static int pixelsPerModule(int modules, int side);
};
