#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The text of the QR code in `picture` (for a charge, its Pix copy-and-paste code); none when
// the picture holds no QR code that can be read. Reads the whole picture at once: a few
// milliseconds for a charge's picture, so it is done once per picture, not per paint.
[[nodiscard]] std::optional<QString> readQrCodeText(const QImage &picture);
