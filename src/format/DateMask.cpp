#include "format/DateMask.h"

#include <algorithm>

QString DateMask::masked(const QString &digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size() && i < 8; ++i) {
        if (i == 2 || i == 4)
            out += QLatin1Char('/');
        out += digits.at(i);
    }
    // A complete day or month shows its slash at once, so the next digit follows it.
    if (digits.size() == 2 || digits.size() == 4)
        out += QLatin1Char('/');
    return out;
}

EditValue DateMask::format(const QString &oldText, const EditValue &edited)
{
    QString digits;
    int digitsBeforeCursor = 0;
    for (qsizetype i = 0; i < edited.text.size(); ++i) {
        if (!edited.text.at(i).isDigit())
            continue;
        digits += edited.text.at(i);
        if (i < edited.cursor)
            ++digitsBeforeCursor;
    }
    // A slash deleted on its own (Backspace just after it) takes the digit before it too.
    const bool onlySlashRemoved = edited.text.size() + 1 == oldText.size() &&
                                  oldText.count(QLatin1Char('/')) == edited.text.count(QLatin1Char('/')) + 1 &&
                                  QString(oldText).remove(QLatin1Char('/')) == digits;
    if (onlySlashRemoved && digitsBeforeCursor > 0) {
        digits.remove(digitsBeforeCursor - 1, 1);
        --digitsBeforeCursor;
    }
    digits.truncate(8);
    digitsBeforeCursor = std::min<int>(digitsBeforeCursor, int(digits.size()));
    QString text = masked(digits);
    // Deleting back to a complete day or month leaves no slash dangling after the cursor.
    if (edited.text.size() < oldText.size() && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // The cursor after the same number of digits as before (and after a slash that follows).
    int cursor = 0;
    int seen = 0;
    while (cursor < text.size() && seen < digitsBeforeCursor) {
        if (text.at(cursor).isDigit())
            ++seen;
        ++cursor;
    }
    if (cursor < text.size() && text.at(cursor) == QLatin1Char('/') && seen == digitsBeforeCursor &&
        digitsBeforeCursor == digits.size())
        ++cursor;
    return {text, cursor};
}

std::optional<QDate> DateMask::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() != 10 || trimmed.at(2) != QLatin1Char('/') || trimmed.at(5) != QLatin1Char('/'))
        return std::nullopt;
    bool okDay = false, okMonth = false, okYear = false;
    const int day = trimmed.mid(0, 2).toInt(&okDay);
    const int month = trimmed.mid(3, 2).toInt(&okMonth);
    const int year = trimmed.mid(6, 4).toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
