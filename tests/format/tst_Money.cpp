#include "base/DataError.h"
#include "format/RemoveMasks.h"
#include "format/WordFormat.h"

#include <QTest>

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
};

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
    QTest::newRow("negative thousands are not grouped") << "-1234.5"
                                                        << "-R$ 1234,50";
    QTest::newRow("round half up") << "1234.567"
                                   << "R$ 1.234,57";
    // Binary floating point would see 1.00499999… and 2.67499999…
    QTest::newRow("half at the third decimal") << "1.005"
                                               << "R$ 1,01";
    QTest::newRow("half at the third decimal 2") << "2.675"
                                                 << "R$ 2,68";
    QTest::newRow("half of a centavo") << "0.005"
                                       << "R$ 0,01";
    QTest::newRow("below half a centavo") << "0.0049999"
                                          << "R$ 0,00";
    QTest::newRow("negative half rounds away from zero") << "-2.675"
                                                         << "-R$ 2,68";
    QTest::newRow("rounding carries into thousands") << "999.995"
                                                     << "R$ 1.000,00";
    QTest::newRow("negative rounding to zero has no sign") << "-0.001"
                                                           << "R$ 0,00";
    QTest::newRow("surrounding whitespace") << "  12.5\n"
                                            << "R$ 12,50";
    QTest::newRow("exponent") << "1.5e3"
                              << "R$ 1.500,00";
    QTest::newRow("negative exponent") << "125E-2"
                                       << "R$ 1,25";
    QTest::newRow("exponent text of a large double") << "1e+21"
                                                     << "R$ 1.000.000.000.000.000.000.000,00";
    QTest::newRow("leading plus") << "+7"
                                  << "R$ 7,00";
    QTest::newRow("no integer digit") << ".25"
                                      << "R$ 0,25";
    QTest::newRow("leading zeros") << "007.1"
                                   << "R$ 7,10";
    QTest::newRow("not a number") << "NaN"
                                  << "NaN";
    QTest::newRow("infinity") << "Infinity"
                              << "R$ ∞";
    QTest::newRow("beyond double range") << "-1e400"
                                         << "-R$ ∞";
}

void TestMoney::getFormatedMoney()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(WordFormat::getFormatedMoney(input), expected);
}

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
    QTest::newRow("non-ASCII digits") << "١٢";
    QTest::newRow("lower-case nan") << "nan";
}

void TestMoney::getFormatedMoneyRejectsNonNumbers()
{
    QFETCH(QString, input);
    QVERIFY_THROWS_EXCEPTION(DataError, WordFormat::getFormatedMoney(input));
}

void TestMoney::firstUpperCase_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("long date") << "sexta-feira, 13 de dezembro de 2024 - 14:05"
                               << "Sexta-feira, 13 de dezembro de 2024 - 14:05";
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
    QVERIFY_THROWS_EXCEPTION(DataError, WordFormat::firstUpperCase(QString()));
}

void TestMoney::removerCaracteres_data()
{
    const QChar nbsp(0x00A0);
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary space") << "R$ 1.234,56"
                                    << "1234,56";
    QTest::newRow("no-break space") << QString(QStringLiteral("R$") + nbsp + QStringLiteral("1.234,56")) << "1234,56";
    QTest::newRow("ten reais") << "R$ 10,00"
                               << "10,00";
    QTest::newRow("negative mask") << QString(QStringLiteral("-R$") + nbsp + QStringLiteral("5,00")) << "5,00";
    QTest::newRow("phone-like") << "+55 (11) 9876-5432"
                                << "551198765432";
    QTest::newRow("date") << "05/03/2025"
                          << "05032025";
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

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_Money.moc"
