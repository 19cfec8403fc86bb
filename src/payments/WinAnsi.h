#pragma once

#include <QByteArray>
#include <QString>

// Text for the PDF standard fonts, which read one byte per character in WinAnsiEncoding
// (Windows-1252): Latin-1 letters, plus "€", typographic quotes and dashes at 0x80–0x9F.
// A character outside that set becomes "?", so a stray one never breaks the document.
QByteArray toWinAnsi(QStringView text);
// The same into `to`, which has room for text.size() + 1 bytes, ended by a NUL; returns the
// number of bytes before it.
qsizetype toWinAnsi(QStringView text, char *to);

// The byte of one UTF-16 unit (a surrogate gives "?"; toWinAnsi() makes a pair one "?").
char winAnsiByte(char16_t unit);

// Calls `each` with every byte toWinAnsi() gives for `text`, without building them.
template <typename Each> void forEachWinAnsiByte(QStringView text, Each each)
{
    // Code points, not UTF-16 units: a character beyond the basic plane is one "?".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Printable ASCII and Latin-1 are their own bytes.
        if ((unit >= 0x20 && unit < 0x7F) || (unit >= 0xA0 && unit <= 0xFF)) {
            each(char(unit));
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        each(winAnsiByte(unit));
    }
}
