#pragma once

#include <QString>

// Money and word texts shown to the operator.
class WordFormat {
public:
    // The server's price (a number written with a point as decimal mark) as money text:
    // "R$ " (ordinary space), "." grouping, "," and exactly two decimals rounded half away
    // from zero; "-" in front of negative amounts; "NaN" for not-a-number. Amounts of one
    // or less are written without grouping. Throws DataError for a text that is not a number.
    static QString getFormatedMoney(const QString &text);

    // The text with its first character upper-cased. Throws DataError for an empty text.
    static QString firstUpperCase(const QString &text);

    // "1234567" → "1.234.567": groups of three with the Brazilian grouping separator.
    static QString groupThousands(const QString &digits);
};
