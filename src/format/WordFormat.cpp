#include "format/WordFormat.h"

#include "base/DataError.h"
#include "format/DecimalText.h"

QString WordFormat::getFormatedMoney(const QString &text)
{
    const DecimalText number = DecimalText::parse(text);
    if (number.kind() == DecimalText::Kind::NotANumber)
        return QStringLiteral("NaN");

    // "R$ ###,###,###,###.00" above one, "R$ 0.00" otherwise: the first groups thousands,
    // the second always shows an integer digit.
    const bool aboveOne = !number.isNegative() && number.magnitudeGreaterThanOne();
    QString amount;
    bool isZero = false;
    if (number.kind() == DecimalText::Kind::Infinite) {
        amount = QStringLiteral("∞");
    } else {
        QString hundredths = number.roundedHundredths();
        isZero = hundredths == QLatin1String("0");
        if (hundredths.size() < 3)
            hundredths = QString(3 - hundredths.size(), QLatin1Char('0')) + hundredths;
        const QString integer = hundredths.left(hundredths.size() - 2);
        amount = (aboveOne ? groupThousands(integer) : integer) + QLatin1Char(',') + hundredths.right(2);
    }
    // An amount that rounds to zero is shown without a sign ("-R$ 0,00" would read as a debt).
    const bool negative = number.isNegative() && !isZero;
    return (negative ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + amount;
}

QString WordFormat::firstUpperCase(const QString &text)
{
    if (text.isEmpty())
        throw DataError(QStringLiteral("texto vazio não tem primeira letra"));
    // An ASCII letter's capital is one ASCII letter: changed in place, in one copy.
    if (text.at(0).unicode() < 0x80) {
        QString result = text;
        result[0] = text.at(0).toUpper();
        return result;
    }
    const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(firstLength).toUpper() + text.mid(firstLength);
}

QString WordFormat::groupThousands(const QString &digits)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    const qsizetype firstGroup = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - firstGroup) % 3 == 0)
            grouped.append(QLatin1Char('.'));
        grouped.append(digits.at(i));
    }
    return grouped;
}
