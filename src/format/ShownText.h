#pragma once

#include <QString>

// The most characters of one server text that a screen lays out: a server that sends a
// whole page as its message must not freeze the window while the text is measured.
inline constexpr qsizetype shownTextLimit = 2000;

// `text` cut to `shownTextLimit` characters, then "…" when something was left out.
QString shownText(const QString &text);
