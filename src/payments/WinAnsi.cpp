/*
 * Converts UTF-16 text to Windows-1252 bytes; both toWinAnsi() forms run on forEachWinAnsiByte(),
 * which falls back to winAnsiByte() for less common units.
 */
#include "payments/WinAnsi.h"

#include <QChar>

namespace {
// Windows-1252 bytes 0x80–0x9F and the characters they stand for; 0 where the code is unused.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
} // namespace

char winAnsiByte(char16_t c)
{
    if (c == u'\t')
        return ' ';
    if (c >= 0x20 && c < 0x7F)
        return char(c);
    if (c >= 0xA0 && c <= 0xFF)
        return char(c);
    // The index gives the byte: "€" is entry 0, so 0x80, and "–" is entry 22, so 0x96.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == c)
            return char(0x80 + i);
    return '?';
}

qsizetype toWinAnsi(QStringView text, char *to)
{
    char *const start = to;
    forEachWinAnsiByte(text, [&to](char byte) { *to++ = byte; });
    *to = '\0';
    return to - start;
}

QByteArray toWinAnsi(QStringView text)
{
    // One byte per unit is the upper limit; surrogate pairs shrink to one, hence the truncation.
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(toWinAnsi(text, out.data()));
    return out;
}
