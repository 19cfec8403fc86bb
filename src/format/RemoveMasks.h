#pragma once

#include <QString>

// Undoing the input masks before a typed value is used.
class RemoveMasks {
public:
    // Removes ".", "/", "-", "(", ")", "+", both kinds of space (U+0020 and the no-break
    // space U+00A0 of the money mask) and "R$". The decimal comma stays:
    // "R$ 1.234,56" → "1234,56".
    static QString removerCaracteres(const QString &text);
};
