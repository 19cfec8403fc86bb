/*
 * Rebuilds the whole text on every edit: format() keeps only the ASCII digits and a leading minus,
 * and maskedAmount() lays them out again as an amount in centavos.
 */
#include "format/MoneyMask.h"

#include "format/WordFormat.h"

#include <QLineEdit>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

EditValue MoneyMask::format(const QString &oldText, const EditValue &edited)
{
    const QString &newText = edited.text;
    const bool removedLastCharacter = oldText.size() == newText.size() + 1 && oldText.startsWith(newText);
    const bool negative = newText.startsWith(QLatin1Char('-'));

    QString digits;
    for (const QChar c : newText) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    // Deleting the symbol or a separator at the end still deletes a digit.
    if (removedLastCharacter && !oldText.isEmpty() && !isAsciiDigit(oldText.back()) && !digits.isEmpty())
        digits.chop(1);

    QString text;
    // Deleting the last digit of "R$ 0,01" leaves the digits "00": the field empties here, where
    // masking them would bring back "R$ 0,00". A lone "-" stays, so that a negative amount can be
    // started.
    if (digits.isEmpty() || digits == QLatin1String("00") || digits == QLatin1String("000"))
        text = negative ? QStringLiteral("-") : QString();
    else
        text = maskedAmount(digits, negative);
    return {text, int(text.size())};
}

void MoneyMask::attachTo(QLineEdit *field)
{
    InputFormatter::attach(field, {this});
}

QString MoneyMask::maskedAmount(const QString &digits, bool negative)
{
    // Worked on the digits as text: any length is exact, nothing overflows.
    QString centavos = digits;
    // Zeros from the previous mask are dropped before padding: typing 5 after "R$ 0,01" gives
    // "0015", then "15", then "015", shown as "R$ 0,15".
    while (centavos.size() > 1 && centavos.startsWith(QLatin1Char('0')))
        centavos.remove(0, 1);
    if (centavos.size() < 3)
        centavos = QString(3 - centavos.size(), QLatin1Char('0')) + centavos;
    const QString integer = centavos.left(centavos.size() - 2);
    QString text = QStringLiteral("R$") + QChar(0x00A0) + WordFormat::groupThousands(integer) + QLatin1Char(',') +
                   centavos.right(2);
    return negative ? QLatin1Char('-') + text : text;
}

MoneyMask &valueMask()
{
    static MoneyMask mask;
    return mask;
}
