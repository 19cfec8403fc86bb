#pragma once

#include "format/InputFormatter.h"

#include <QDate>

#include <optional>

// A day typed as dd/mm/aaaa: only digits are kept (at most eight), and the slashes appear
// as the day and the month are complete, so the operator sees the mask as they type.
// Deleting a slash deletes the digit before it.
class DateMask final : public InputFormatter {
public:
    static inline const QString pattern = QStringLiteral("dd/mm/aaaa");

    EditValue format(const QString &oldText, const EditValue &edited) override;

    // The day a complete dd/mm/aaaa text names; none for an incomplete text or a day that
    // does not exist (31/02/2026).
    [[nodiscard]] static std::optional<QDate> parse(const QString &text);
    // The digits laid out with their slashes: "0112" → "01/12".
    [[nodiscard]] static QString masked(const QString &digits);
};
