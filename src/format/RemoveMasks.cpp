/*
 * Strips the mask characters wherever they stand; "R$" goes as a pair, so a lone "R" or "$" stays.
 */
#include "format/RemoveMasks.h"

QString RemoveMasks::removerCaracteres(const QString &text)
{
    QString result = text;
    static constexpr char16_t removed[] = {u'.', u'/', u'-', u'(', u')', u'+', u' ', u'\u00A0'};
    for (const char16_t c : removed)
        result.remove(QChar(c));
    result.remove(QStringLiteral("R$"));
    return result;
}
