#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Money as a whole number of centavos, so that amounts add up exactly (no sum of reais in
// binary floating point).
namespace Centavos {

// The server's price text (a point as decimal mark, an optional sign and exponent, spaces
// around it) in centavos, rounded half away from zero as the money text shows it: "1234.5"
// gives 123450, "1.005" gives 101. None for a text that is no finite number, or whose
// amount does not fit in 64 bits.
std::optional<qint64> fromPriceText(QByteArrayView text);

// A money text as WordFormat::getFormatedMoney writes it ("R$ 1.234,50", "-R$ 5,00"), or
// as the money mask does (a no-break space after "R$"), back in centavos; none for "NaN",
// "∞" or any other text.
std::optional<qint64> fromMoneyText(QStringView text);

// The amount as the money text writes it: "R$ 1.234,50", "-R$ 1234,50".
QString moneyText(qint64 centavos);

// The amount as a spreadsheet in Portuguese reads a number: the decimal comma, no
// grouping, "-" in front when negative ("1234,50", "-0,05").
QString decimalCommaText(qint64 centavos);

} // namespace Centavos
