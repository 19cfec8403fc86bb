#pragma once

#include <QByteArray>
#include <QString>

// Text for the PDF standard fonts, which read one byte per character in WinAnsiEncoding
// (Windows-1252): Latin-1 letters, plus "€", typographic quotes and dashes at 0x80–0x9F.
// A character outside that set becomes "?", so a stray one never breaks the document.
QByteArray toWinAnsi(QStringView text);
