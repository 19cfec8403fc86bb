/*
 * Converts between money texts and whole centavos using integers only. fromPriceText() tries a
 * quick digit reader first and hands whatever that refuses to DecimalText. fromMoneyText() checks
 * and strips the money layout, then passes the bare number to the same digit reader. The two
 * writers work on the unsigned magnitude and put the sign in front, and moneyText() leaves the
 * final layout to WordFormat.
 */
#include "format/Centavos.h"

#include "base/DataError.h"
#include "format/DecimalText.h"
#include "format/WordFormat.h"

#include <limits>

namespace {

// About a tenth of the 64-bit range, so one more digit, or the cents and the rounding, can be
// added to a checked value without overflow.
constexpr qint64 maxCentavos = std::numeric_limits<qint64>::max() / 10 - 10;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The plain form "-1234.567" (no exponent, no spaces) read digit by digit; none for any
// other form, which the exact decimal reader then takes.
std::optional<qint64> plainCentavos(QByteArrayView text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    qint64 whole = 0;
    qsizetype digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        // Tested before multiplying, so the next step can't overflow.
        if (whole > maxCentavos / 10)
            return std::nullopt;
        whole = whole * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    int fraction = 0;     // the first two decimals
    bool roundUp = false; // the third decimal is 5 or more
    if (at < text.size() && text[at] == '.') {
        ++at;
        int place = 0;
        // Only the third decimal decides the rounding, and later ones are merely checked to be
        // digits: "2.3449" keeps 34, sees a 4 and gives 234.
        while (at < text.size() && isDigit(text[at])) {
            const int digit = text[at] - '0';
            if (place < 2)
                fraction = fraction * 10 + digit;
            else if (place == 2)
                roundUp = digit >= 5;
            ++place;
            ++at;
            ++digits;
        }
        // Fills up missing decimals: the 5 in "7.5" becomes 50, giving 750.
        for (; place < 2; ++place)
            fraction *= 10;
    }
    // Refuses leftover characters and texts without a digit. ".5" and "5." pass, as 50 and 500,
    // but "." alone doesn't.
    if (at != text.size() || digits == 0 || whole > maxCentavos / 100)
        return std::nullopt;
    // Rounding carries into the reais by itself: "0.999" gives 0 + 99 + 1 = 100. The sign comes
    // last, so "-1.005" gives -101, away from zero.
    const qint64 centavos = whole * 100 + fraction + (roundUp ? 1 : 0);
    return negative ? -centavos : centavos;
}

} // namespace

std::optional<qint64> Centavos::fromPriceText(QByteArrayView text)
{
    // No result here isn't final: "1e3" stops at the "e", and the reader below turns it into
    // 100000.
    if (const std::optional<qint64> plain = plainCentavos(text))
        return plain;
    try {
        const DecimalText number = DecimalText::parse(QString::fromUtf8(text));
        if (number.kind() != DecimalText::Kind::Finite)
            return std::nullopt;
        bool fits = false;
        // The digits can run far past 64 bits, which toLongLong() reports through `fits`.
        const qint64 magnitude = number.roundedHundredths().toLongLong(&fits);
        if (!fits || magnitude > maxCentavos)
            return std::nullopt;
        return number.isNegative() ? -magnitude : magnitude;
    } catch (const DataError &) {
        return std::nullopt;
    }
}

std::optional<qint64> Centavos::fromMoneyText(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    // After "R$" an ordinary space, or the no-break space the money mask writes.
    if (!text.startsWith(u"R$") || text.size() < 3 || (text.at(2) != u' ' && text.at(2) != QChar(0x00A0)))
        return std::nullopt;
    text = text.mid(3);
    const qsizetype comma = text.lastIndexOf(u',');
    // The comma must be third from the end with something before it, so there are exactly two
    // decimals.
    if (comma < 1 || comma != text.size() - 3)
        return std::nullopt;
    QByteArray plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Points are dropped without checking their spacing, so "1234,50" and "1.234,50" both give
        // 123450.
        if (c == u'.' && i < comma)
            continue; // grouping
        // A second comma becomes a second point, which plainCentavos() refuses.
        if (c == u',')
            plain.append('.');
        else if (c.isDigit() && c.unicode() < 0x80)
            plain.append(char(c.unicode()));
        else
            return std::nullopt;
    }
    const std::optional<qint64> centavos = plainCentavos(plain);
    if (!centavos)
        return std::nullopt;
    return negative ? -*centavos : *centavos;
}

QString Centavos::decimalCommaText(qint64 centavos)
{
    const bool negative = centavos < 0;
    // The magnitude as unsigned: the most negative amount has no positive counterpart.
    const quint64 magnitude = negative ? quint64(0) - quint64(centavos) : quint64(centavos);
    // Padded to two digits, so 5 centavos read "05".
    const QString cents = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char(',') + cents;
}

QString Centavos::moneyText(qint64 centavos)
{
    const bool negative = centavos < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(centavos) : quint64(centavos);
    // Goes to WordFormat with a decimal point and no grouping: -123450 is passed as "-1234.50".
    const QString text = (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
                         QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return WordFormat::getFormatedMoney(text);
}
