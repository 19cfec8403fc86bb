/*
 * Checks the conversions around money text: price text to "R$" text, price text to a whole number
 * of centavos, centavos back to text, the stripping of mask characters, and the upper-casing of a
 * first letter. The tables live in functions ending in _data; QtTest pairs them by name with the
 * test function, which then runs once per row and fetches the columns by name. The centavos test
 * ties the converters together: the amount read from the price, the text shown for it and the
 * amount read back from that text must agree. Unusable price text must end in a DataError from the
 * formatter but in an absent value from the centavos reader.
 */
#include "base/DataError.h"
#include "format/Centavos.h"
#include "format/RemoveMasks.h"
#include "format/WordFormat.h"

#include <QTest>

#include <limits>

class TestMoney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void getFormatedMoney_data();
    void getFormatedMoney();
    void getFormatedMoneyRejectsNonNumbers_data();
    void getFormatedMoneyRejectsNonNumbers();
    void firstUpperCase_data();
    void firstUpperCase();
    void firstUpperCaseOfEmptyTextThrows();
    void removerCaracteres_data();
    void removerCaracteres();
    void centavos_data();
    void centavos();
    void decimalCommaText_data();
    void decimalCommaText();
};

// The input is plain price text with a decimal point, and the output has a decimal comma and
// points between thousands. The rows fix how rounding, sign, grouping and exponent act on each
// other, so a change to one of these steps can break rows that seem to be about another.
void TestMoney::getFormatedMoney_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Ordinary space after "R$" in every output.
    QTest::newRow("grouped with one decimal") << "1234.5"
                                              << "R$ 1.234,50";
    QTest::newRow("whole number") << "10"
                                  << "R$ 10,00";
    QTest::newRow("whole number with decimals") << "10.00"
                                                << "R$ 10,00";
    // The cut falls after two decimals: .891 is 89.1 centavos, which gives ,89.
    QTest::newRow("millions, rounded down") << "1234567.891"
                                            << "R$ 1.234.567,89";
    QTest::newRow("just above one") << "1.01"
                                    << "R$ 1,01";
    QTest::newRow("one and a half") << "1.5"
                                    << "R$ 1,50";
    QTest::newRow("one exactly") << "1"
                                 << "R$ 1,00";
    QTest::newRow("below one") << "0.5"
                               << "R$ 0,50";
    QTest::newRow("zero") << "0"
                          << "R$ 0,00";
    QTest::newRow("negative") << "-5"
                              << "-R$ 5,00";
    // The expected text has no point after the 1, unlike the positive 1234.5 above, which becomes
    // 1.234,50. Output with a negative amount of a thousand or more is therefore not just the
    // positive text with a minus in front.
    QTest::newRow("negative thousands are not grouped") << "-1234.5"
                                                        << "-R$ 1234,50";
    QTest::newRow("round half up") << "1234.567"
                                   << "R$ 1.234,57";
    // Binary floating point would see 1.00499999… and 2.67499999…
    QTest::newRow("half at the third decimal") << "1.005"
                                               << "R$ 1,01";
    // 2.675 is 267.5 centavos, and the half goes up to 268. This only works when rounding looks at
    // the decimal digits of the text.
    QTest::newRow("half at the third decimal 2") << "2.675"
                                                 << "R$ 2,68";
    QTest::newRow("half of a centavo") << "0.005"
                                       << "R$ 0,01";
    // 0.49999 of a centavo stays below the half, so the digits after the third decimal must not be
    // rounded first: 0.0049999 would turn into 0.005 and then into 0,01.
    QTest::newRow("below half a centavo") << "0.0049999"
                                          << "R$ 0,00";
    QTest::newRow("negative half rounds away from zero") << "-2.675"
                                                         << "-R$ 2,68";
    // 99999.5 centavos round to 100000, so the integer part grows from three digits to four.
    // Grouping has to come after rounding, or the point in 1.000 would be missing.
    QTest::newRow("rounding carries into thousands") << "999.995"
                                                     << "R$ 1.000,00";
    // The sign is settled after rounding: -0.1 centavo becomes zero, and zero is shown without a
    // minus.
    QTest::newRow("negative rounding to zero has no sign") << "-0.001"
                                                           << "R$ 0,00";
    QTest::newRow("surrounding whitespace") << "  12.5\n"
                                            << "R$ 12,50";
    QTest::newRow("exponent") << "1.5e3"
                              << "R$ 1.500,00";
    QTest::newRow("negative exponent") << "125E-2"
                                       << "R$ 1,25";
    // With two decimals this amount needs 24 digits, far more than a 64-bit integer holds, so the
    // formatter cannot go through a qint64 of centavos.
    QTest::newRow("exponent text of a large double") << "1e+21"
                                                     << "R$ 1.000.000.000.000.000.000.000,00";
    QTest::newRow("leading plus") << "+7"
                                  << "R$ 7,00";
    QTest::newRow("no integer digit") << ".25"
                                      << "R$ 0,25";
    QTest::newRow("leading zeros") << "007.1"
                                   << "R$ 7,10";
    // This exact spelling is passed through without "R$" and does not throw, while the lower-case
    // spelling is among the rejected rows.
    QTest::newRow("not a number") << "NaN"
                                  << "NaN";
    QTest::newRow("infinity") << "Infinity"
                              << "R$ ∞";
    // The value is too large in size for a double, and it is shown as infinite with its sign kept
    // in front of "R$".
    QTest::newRow("beyond double range") << "-1e400"
                                         << "-R$ ∞";
}

void TestMoney::getFormatedMoney()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(WordFormat::getFormatedMoney(input), expected);
}

// Text that is already formatted for Brazil is refused as well: "12,50" has a comma and "1.234.5"
// has two points, and guessing at either could change the amount.
void TestMoney::getFormatedMoneyRejectsNonNumbers_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("missing price") << "null";
    QTest::newRow("word") << "abc";
    QTest::newRow("decimal comma") << "12,50";
    QTest::newRow("grouping") << "1.234.5";
    QTest::newRow("trailing text") << "12.5 reais";
    QTest::newRow("exponent without digits") << "1e";
    QTest::newRow("double sign") << "--1";
    QTest::newRow("lone point") << ".";
    // These are Arabic-Indic digits. Unicode counts them as digits, so a check based on
    // QChar::isDigit() would let them through.
    QTest::newRow("non-ASCII digits") << "١٢";
    QTest::newRow("lower-case nan") << "nan";
}

void TestMoney::getFormatedMoneyRejectsNonNumbers()
{
    QFETCH(QString, input);
    // The check passes only when a DataError is thrown; a normal return or an exception of an
    // unrelated type fails the row.
    QVERIFY_THROWS_EXCEPTION(DataError, WordFormat::getFormatedMoney(input));
}

void TestMoney::firstUpperCase_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("long date") << "sexta-feira, 13 de dezembro de 2024 - 14:05"
                               << "Sexta-feira, 13 de dezembro de 2024 - 14:05";
    // The first letter lies outside ASCII, so an upper-casing that handles only a to z would leave
    // it unchanged.
    QTest::newRow("accented first letter") << "sábado"
                                           << "Sábado";
    QTest::newRow("only the first character") << "ação rápida"
                                              << "Ação rápida";
    QTest::newRow("single character") << "é"
                                      << "É";
    QTest::newRow("already upper case") << "Abc"
                                        << "Abc";
    QTest::newRow("digit first") << "1 de março"
                                 << "1 de março";
}

void TestMoney::firstUpperCase()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(WordFormat::firstUpperCase(input), expected);
}

void TestMoney::firstUpperCaseOfEmptyTextThrows()
{
    // An empty text has no first character to change, and the call reports that instead of
    // returning an empty text.
    QVERIFY_THROWS_EXCEPTION(DataError, WordFormat::firstUpperCase(QString()));
}

void TestMoney::removerCaracteres_data()
{
    // The no-break space is built from its code because it looks the same as an ordinary space in
    // the source. Both kinds must be removed.
    const QChar nbsp(0x00A0);
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary space") << "R$ 1.234,56"
                                    << "1234,56";
    QTest::newRow("no-break space") << QString(QStringLiteral("R$") + nbsp + QStringLiteral("1.234,56")) << "1234,56";
    QTest::newRow("ten reais") << "R$ 10,00"
                               << "10,00";
    // The minus goes away together with "R$" and the space, so "-R$ 5,00" and "R$ 5,00" give the
    // same result. A caller that needs the sign must read it before stripping.
    QTest::newRow("negative mask") << QString(QStringLiteral("-R$") + nbsp + QStringLiteral("5,00")) << "5,00";
    QTest::newRow("phone-like") << "+55 (11) 9876-5432"
                                << "551198765432";
    QTest::newRow("date") << "05/03/2025"
                          << "05032025";
    // "R$" is removed in the middle of a text too, while the comma stays, because it still
    // separates the decimals in results such as 1234,56.
    QTest::newRow("letters and comma stay") << "abc,R$x"
                                            << "abc,x";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMoney::removerCaracteres()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(RemoveMasks::removerCaracteres(input), expected);
}

using Cents = std::optional<qint64>;

// An empty Cents() stands for a price that has no amount in centavos. That covers malformed text,
// but also NaN, infinity and amounts beyond the range of qint64.
void TestMoney::centavos_data()
{
    QTest::addColumn<QByteArray>("price");
    QTest::addColumn<Cents>("expected");
    QTest::newRow("plain") << QByteArray("1234.5") << Cents(123450);
    QTest::newRow("whole") << QByteArray("89") << Cents(8900);
    QTest::newRow("half a centavo rounds up") << QByteArray("1.005") << Cents(101);
    QTest::newRow("below half stays") << QByteArray("2.6749") << Cents(267);
    // -0.015 is -1.5 centavos and becomes -2, the mirror image of 1.5 becoming 2.
    QTest::newRow("negative rounds away from zero") << QByteArray("-0.015") << Cents(-2);
    QTest::newRow("leading point") << QByteArray(".5") << Cents(50);
    QTest::newRow("exponent") << QByteArray("1.5e3") << Cents(150000);
    QTest::newRow("spaces around") << QByteArray(" 12.30 ") << Cents(1230);
    QTest::newRow("not a number") << QByteArray("NaN") << Cents();
    QTest::newRow("infinite") << QByteArray("Infinity") << Cents();
    QTest::newRow("text") << QByteArray("abc") << Cents();
    QTest::newRow("empty") << QByteArray("") << Cents();
    // 1e30 is 1e32 centavos, while a qint64 ends near 9.2e18. The result must be absent, not
    // wrapped or clamped.
    QTest::newRow("too large for 64 bits") << QByteArray("1e30") << Cents();
}

// The centavos agree with the money text both ways: the sum of what is shown is what is summed.
void TestMoney::centavos()
{
    QFETCH(QByteArray, price);
    QFETCH(Cents, expected);
    QCOMPARE(Centavos::fromPriceText(price), expected);
    // Rows without an amount stop here: there is nothing to dereference below, and for text such
    // as "abc" the formatter would throw.
    if (!expected)
        return;
    const QString shown = WordFormat::getFormatedMoney(QString::fromLatin1(price));
    QCOMPARE(Centavos::moneyText(*expected), shown);
    // Closes the circle: "1234.5" gives 123450, shown as "R$ 1.234,50", and reading that text must
    // give 123450 again.
    QCOMPARE(Centavos::fromMoneyText(shown), expected);
}

// This form has neither "R$" nor points between thousands: 123450 becomes "1234,50".
void TestMoney::decimalCommaText_data()
{
    QTest::addColumn<qint64>("centavos");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no grouping") << qint64(123450) << QStringLiteral("1234,50");
    QTest::newRow("below one") << qint64(5) << QStringLiteral("0,05");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0,00");
    QTest::newRow("negative") << qint64(-1999) << QStringLiteral("-19,99");
    // The smallest qint64 has no positive counterpart in the same type, so code that negates the
    // value before splitting off the last two digits would overflow on this row.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << QStringLiteral("-92233720368547758,08");
}

void TestMoney::decimalCommaText()
{
    QFETCH(qint64, centavos);
    QFETCH(QString, expected);
    QCOMPARE(Centavos::decimalCommaText(centavos), expected);
}

// The conversions need no event loop and no widgets, so the program runs without an application
// object.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_Money.moc"
