#pragma once

#include <QByteArray>
#include <QColor>

namespace sandbox {

// Small square logos drawn with shapes only (no text, so no font or GUI application is needed),
// as PNG files.
class LogoPainter {
public:
    static QByteArray bakery(int size = 256);  // a loaf on a warm disc
    static QByteArray grocery(int size = 256); // a basket on a green disc
};

} // namespace sandbox
