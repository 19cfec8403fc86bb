#include "format/ShownText.h"

QString shownText(const QString &text)
{
    if (text.size() <= shownTextLimit)
        return text;
    // Never split a surrogate pair: half a character would draw as a box.
    qsizetype cut = shownTextLimit;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}
