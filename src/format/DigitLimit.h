#pragma once

#include "format/InputFormatter.h"

// Refuses an edit that would give the field more than `maxDigits` significant digits
// (leading zeros do not count): the field keeps what it had. Placed before the money mask,
// it keeps an amount to a size a sale can have.
class DigitLimit : public InputFormatter {
public:
    explicit DigitLimit(int maxDigits);
    EditValue format(const QString &oldText, const EditValue &edited) override;

private:
    int m_maxDigits;
};

// The limit of every money field: twelve digits, up to R$ 9.999.999.999,99.
DigitLimit &moneyDigitLimit();
