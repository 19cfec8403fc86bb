#pragma once

#include <QString>

// A decimal number read from text exactly, digit by digit, so that money can be rounded
// without the binary floating-point errors of a double (1.005 must round to 1.01).
class DecimalText {
public:
    enum class Kind { Finite, Infinite, NotANumber };

    // Reads an optionally signed decimal ("12", "-0.5", ".5", "1e3", "1.5E-2") or "NaN" /
    // "Infinity", ignoring surrounding whitespace. A point is the decimal mark and no digit
    // grouping is accepted. Throws DataError when the text is not a number.
    static DecimalText parse(const QString &text);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isNegative() const { return m_negative; }
    // True when the magnitude is strictly greater than one (finite numbers only).
    [[nodiscard]] bool magnitudeGreaterThanOne() const;
    // The magnitude rounded half away from zero to whole hundredths, as decimal digits
    // without leading zeros ("0" for zero): 1234.567 gives "123457".
    [[nodiscard]] QString roundedHundredths() const;

private:
    Kind m_kind = Kind::Finite;
    bool m_negative = false;
    // Magnitude = m_digits × 10^m_exponent, m_digits without leading zeros ("" for zero).
    QString m_digits;
    qint64 m_exponent = 0;
};
