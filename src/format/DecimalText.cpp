/*
 * Reads a number text exactly, without floating point, and compares or rounds it by working on its
 * digits. parse() stores a finite value as m_digits × 10^m_exponent with no zeros at either end,
 * and zero as an empty digit string. The other two methods depend on that normal form. A text that
 * is no number ends in a DataError.
 */
#include "format/DecimalText.h"

#include "base/DataError.h"

namespace {

// Beyond this a double would overflow; such texts are read as infinity, like a
// floating-point parse would. It also bounds the digits we ever write out.
constexpr qint64 maxDecimalExponent = 308;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

[[noreturn]] void notANumber(const QString &text)
{
    throw DataError(QStringLiteral("\"%1\" não é um número").arg(text));
}

// Adds one to a string of decimal digits.
QString incremented(QString digits)
{
    int i = int(digits.size()) - 1;
    // Trailing nines turn to zeros until a digit can go up: "1299" becomes "1300". When every
    // digit was a nine a 1 goes in front, so "99" becomes "100".
    while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
        digits[i] = QLatin1Char('0');
        --i;
    }
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    else
        digits[i] = QChar(digits.at(i).unicode() + 1);
    return digits;
}

} // namespace

DecimalText DecimalText::parse(const QString &text)
{
    const QString s = text.trimmed();
    DecimalText result;
    qsizetype pos = 0;
    if (pos < s.size() && (s.at(pos) == QLatin1Char('-') || s.at(pos) == QLatin1Char('+'))) {
        result.m_negative = s.at(pos) == QLatin1Char('-');
        ++pos;
    }
    const QStringView rest = QStringView(s).mid(pos);
    // Both words must match exactly, case included. Other spellings go on to the digit reader and
    // are refused there.
    if (rest == QLatin1String("NaN")) {
        result.m_kind = Kind::NotANumber;
        result.m_negative = false;
        return result;
    }
    if (rest == QLatin1String("Infinity")) {
        result.m_kind = Kind::Infinite;
        return result;
    }

    // Digits on both sides of the point go into one string, and fractionDigits remembers where the
    // point stood.
    QString digits;
    qint64 fractionDigits = 0;
    bool anyDigit = false;
    while (pos < s.size() && isAsciiDigit(s.at(pos))) {
        digits.append(s.at(pos++));
        anyDigit = true;
    }
    if (pos < s.size() && s.at(pos) == QLatin1Char('.')) {
        ++pos;
        while (pos < s.size() && isAsciiDigit(s.at(pos))) {
            digits.append(s.at(pos++));
            ++fractionDigits;
            anyDigit = true;
        }
    }
    // Refuses texts such as "." or "e5"; notANumber() throws and doesn't return.
    if (!anyDigit)
        notANumber(text);

    qint64 exponent = 0;
    if (pos < s.size() && (s.at(pos) == QLatin1Char('e') || s.at(pos) == QLatin1Char('E'))) {
        ++pos;
        bool negativeExponent = false;
        if (pos < s.size() && (s.at(pos) == QLatin1Char('-') || s.at(pos) == QLatin1Char('+'))) {
            negativeExponent = s.at(pos) == QLatin1Char('-');
            ++pos;
        }
        bool exponentDigit = false;
        while (pos < s.size() && isAsciiDigit(s.at(pos))) {
            // Saturate: anything this large is already infinity or zero.
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (s.at(pos).unicode() - '0');
            // Digits are still consumed once the exponent has stopped growing, so the end-of-text
            // check below works for any length.
            ++pos;
            exponentDigit = true;
        }
        if (!exponentDigit)
            notANumber(text);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (pos != s.size())
        notANumber(text);

    // Normalise: no leading zeros, no trailing zeros (moved into the exponent).
    qsizetype lead = 0;
    // A text of zeros only ends up with no digits at all, which is how zero is recognised from
    // here on.
    while (lead < digits.size() && digits.at(lead) == QLatin1Char('0'))
        ++lead;
    digits.remove(0, lead);
    qint64 trailing = 0;
    while (!digits.isEmpty() && digits.endsWith(QLatin1Char('0'))) {
        digits.chop(1);
        ++trailing;
    }
    result.m_digits = digits;
    // "12.50" is read as "1250" with two decimals; one trailing zero is dropped, leaving "125" and
    // exponent 0 - 2 + 1 = -1, that is 12.5.
    result.m_exponent = digits.isEmpty() ? 0 : exponent - fractionDigits + trailing;
    // The sum is the power of ten of the leading digit: "1e308" gives 1 + 308 - 1 = 308 and stays
    // finite, "1e309" doesn't.
    if (!digits.isEmpty() && qint64(digits.size()) + result.m_exponent - 1 > maxDecimalExponent)
        result.m_kind = Kind::Infinite;
    return result;
}

bool DecimalText::magnitudeGreaterThanOne() const
{
    // The sign plays no part, so -5 counts as greater. Infinity does too, but NaN doesn't.
    if (m_kind != Kind::Finite)
        return m_kind == Kind::Infinite;
    if (m_digits.isEmpty())
        return false;
    // Digits left of the decimal point: "125" with exponent -1 has 2, while 0.5 ("5" with exponent
    // -1) has 0.
    const qint64 integerDigits = qint64(m_digits.size()) + m_exponent;
    if (integerDigits > 1)
        return true;
    if (integerDigits < 1)
        return false;
    // One integer digit: greater than one unless it is exactly "1".
    return m_digits != QLatin1String("1");
}

// Returns the magnitude times 100 as a whole number, rounded half up and without the sign, which
// the caller must add. Infinity and NaN give a null string.
QString DecimalText::roundedHundredths() const
{
    if (m_kind != Kind::Finite)
        return {};
    if (m_digits.isEmpty())
        return QStringLiteral("0");
    const qint64 shifted = m_exponent + 2; // magnitude × 100 = digits × 10^shifted
    // No decimals beyond the second, so zeros are simply appended: 5 becomes "500".
    if (shifted >= 0)
        return m_digits + QString(qsizetype(shifted), QLatin1Char('0'));
    // 1.005 is "1005" with exponent -3, so shifted is -1 and kept is 3: "100" remains, and the 5
    // after it rounds up to "101".
    const qint64 kept = qint64(m_digits.size()) + shifted; // digits left of the cut
    if (kept < 0)
        return QStringLiteral("0"); // below half a hundredth
    QString whole = m_digits.left(qsizetype(kept));
    // shifted is negative here, so kept is less than the digit count and this index is in range.
    // With kept at 0 the first digit decides alone: 0.005 gives "1" and 0.001 gives "0".
    const bool roundUp = m_digits.at(qsizetype(kept)) >= QLatin1Char('5');
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    if (roundUp)
        whole = whole == QLatin1String("0") ? QStringLiteral("1") : incremented(whole);
    return whole;
}
