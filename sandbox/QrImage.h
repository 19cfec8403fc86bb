#pragma once

#include <QByteArray>

#include <optional>

namespace sandbox {

// QR code pictures of texts, as PNG files.
class QrImage {
public:
    // A black-on-white QR code of the text (UTF-8), each module moduleSize pixels square, with
    // the standard four-module quiet zone. Empty when the text does not fit in a QR code.
    static QByteArray png(const QByteArray &text, int moduleSize = 6);
    // The text of the QR code found in a PNG (or any image format Qt reads), if any.
    static std::optional<QByteArray> decode(const QByteArray &image);
};

} // namespace sandbox
