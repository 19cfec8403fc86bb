/*
 * Counts the ASCII digits of the edited text from the first non-zero one on and, past the limit,
 * puts the old text back with the cursor at its end.
 */
#include "format/DigitLimit.h"

DigitLimit::DigitLimit(int maxDigits)
    : m_maxDigits(maxDigits)
{
}

EditValue DigitLimit::format(const QString &oldText, const EditValue &edited)
{
    int significant = 0;
    for (const QChar c : edited.text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        // A zero counts only once a non-zero digit came before it: "0,12" has two.
        if (significant > 0 || c != QLatin1Char('0'))
            ++significant;
    }
    if (significant <= m_maxDigits)
        return edited;
    return {oldText, int(oldText.size())};
}

DigitLimit &moneyDigitLimit()
{
    static DigitLimit limit(12);
    return limit;
}
