#pragma once

#include "format/InputFormatter.h"

class QLineEdit;

// The live mask of money entry fields: the digits typed are the amount in centavos, shown
// as "R$", a no-break space (U+00A0), "." grouping and two decimals ("R$ 12,34"), with
// the cursor at the end. A leading "-" makes the amount negative. Keeps no state between
// edits, so one instance serves every field.
class MoneyMask : public InputFormatter {
public:
    EditValue format(const QString &oldText, const EditValue &edited) override;

    // Makes this mask the input formatter of `field`.
    void attachTo(QLineEdit *field);

    // The masked text for a digit string ("1234" → "R$ 12,34"), negative or not.
    static QString maskedAmount(const QString &digits, bool negative);
};

// The one money mask shared by every money entry field.
MoneyMask &valueMask();
