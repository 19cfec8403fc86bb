#pragma once

#include <QString>

// The text and caret position a formatter makes of one edit.
struct FormattedEdit {
    QString text;
    // Caret position in `text`; -1 puts it at the end.
    int cursorPosition = -1;
};

// Rewrites a text field's content on every edit (a money mask, a digits-only filter).
// `oldText` is the content before the edit, `newText` what the edit made of it.
class InputFormatter {
public:
    virtual ~InputFormatter() = default;
    virtual FormattedEdit format(const QString &oldText, const QString &newText) = 0;
};
