/*
 * Checks the money mask that rewrites a field while the user types, treating the digits as
 * centavos that move in from the right. The table for format() calls the mask directly with an old
 * and a new text, and the typing tests send real key events to a QLineEdit with the mask attached
 * and compare the text after each key. Further tests cover one mask serving two fields, text set
 * by the program, and the mask combined with the limit on digits. Fields are attached before the
 * keys are sent, and the expected texts are built by one helper, so they share the same no-break
 * space.
 */
#include "format/DigitLimit.h"
#include "format/MoneyMask.h"

#include <QLineEdit>
#include <QTest>

namespace {

// The mask's text: "R$", a no-break space, then the amount.
QString masked(const QString &amount, bool negative = false)
{
    return (negative ? QStringLiteral("-R$") : QStringLiteral("R$")) + QChar(0x00A0) + amount;
}

// Types `keys` into `field` one by one: "<" is Backspace, "^" is Home, "~" selects all,
// anything else is typed as text. Returns the field's text after each key.
QStringList type(QLineEdit *field, const QString &keys)
{
    QStringList seen;
    // Three characters are reserved as commands, so a test cannot type them as text. Everything
    // else goes through keyClicks, which also works for letters the mask is meant to ignore.
    for (const QChar key : keys) {
        if (key == QLatin1Char('<'))
            QTest::keyClick(field, Qt::Key_Backspace);
        else if (key == QLatin1Char('^'))
            QTest::keyClick(field, Qt::Key_Home);
        else if (key == QLatin1Char('~'))
            field->selectAll();
        else
            QTest::keyClicks(field, QString(key));
        // A misplaced cursor adds an extra entry to the list, so the comparison with the expected
        // texts fails without a separate check in each test. Home and select-all are exempt
        // because they move the cursor or the selection on purpose; the next ordinary key must
        // bring the cursor back to the end.
        seen << field->text();
        if (field->cursorPosition() != field->text().size() && key != QLatin1Char('^') && key != QLatin1Char('~'))
            seen << QStringLiteral("cursor not at the end");
    }
    return seen;
}

} // namespace

class TestMoneyMask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void format_data();
    void format();
    void typing_data();
    void typing();
    void sharedBetweenFields();
    void programmaticTextIsNotMasked();
    void amountsStopAtTwelveDigits();
};

// The old text matters as well as the new one: it lets the mask tell a deletion from typing when
// the digits alone do not show it.
void TestMoneyMask::format_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first digit") << ""
                                 << "1" << masked("0,01");
    // The digits of "0,123" are read as 123 centavos, which moves the comma one place to the right
    // and gives 1,23.
    QTest::newRow("digit added") << masked("0,12") << masked("0,123") << masked("1,23");
    QTest::newRow("grouping") << ""
                              << "123456789" << masked("1.234.567,89");
    // The 24 digits come out complete, so the mask has to work on characters and not convert the
    // amount to a number.
    QTest::newRow("longer than any integer type")
        << ""
        << "123456789012345678901234" << masked("1.234.567.890.123.456.789.012,34");
    QTest::newRow("letters only") << ""
                                  << "abc"
                                  << "";
    QTest::newRow("letters ignored") << masked("0,01") << masked("0,01a") << masked("0,01");
    QTest::newRow("last digit deleted") << masked("12,34") << masked("12,3") << masked("1,23");
    // The text got shorter but its digits are still 1234. Only by comparing with the old text can
    // the mask see a deletion; it then drops the 4 itself and shows 1,23. Without this, Backspace
    // on a separator would seem to do nothing.
    QTest::newRow("separator deleted at the end deletes a digit")
        << masked("12,34") + "x" << masked("12,34") << masked("1,23");
    // Removing the last digit of "0,01" leaves "0,0", that is, the digits 00. Showing zero here
    // would leave a user unable to empty the field with Backspace.
    QTest::newRow("deleting 001 to 000 empties") << masked("0,01") << masked("0,0") << "";
    QTest::newRow("00 empties") << ""
                                << "00"
                                << "";
    QTest::newRow("000 empties") << ""
                                 << "000"
                                 << "";
    // One zero or four zeros show 0,00, while two or three empty the field. Typing 0 after "0,00"
    // gives four zeros, so a typed zero keeps the amount visible.
    QTest::newRow("a single 0 shows zero") << ""
                                           << "0" << masked("0,00");
    QTest::newRow("0000 shows zero") << ""
                                     << "0000" << masked("0,00");
    QTest::newRow("minus alone stays") << ""
                                       << "-"
                                       << "-";
    // The digits vanish but the sign stays, so a user who deletes the last digit of a negative
    // amount can go on typing another one.
    QTest::newRow("minus with 00 stays alone") << "-"
                                               << "-00"
                                               << "-";
    QTest::newRow("negative amount") << "-"
                                     << "-12" << masked("0,12", true);
    QTest::newRow("minus not first is ignored") << ""
                                                << "12-" << masked("0,12");
    QTest::newRow("minus deleted") << "-"
                                   << ""
                                   << "";
    // The pasted text has an ordinary space, and the result has the no-break one: the mask is
    // rebuilt from the digits 123456, not patched.
    QTest::newRow("pasted money text") << ""
                                       << "R$ 1.234,56" << masked("1.234,56");
    QTest::newRow("everything deleted") << masked("12,34") << ""
                                        << "";
}

void TestMoneyMask::format()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, expected);
    MoneyMask mask;
    // The cursor is passed in at the end of the new text, as it stands after ordinary typing, and
    // must come back at the end of the rewritten text.
    const EditValue result = mask.format(oldText, {newText, int(newText.size())});
    QCOMPARE(result.text, expected);
    QCOMPARE(result.cursor, int(expected.size()));
}

void TestMoneyMask::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("1234") << "1234" << QStringList{masked("0,01"), masked("0,12"), masked("1,23"), masked("12,34")};
    QTest::newRow("letters change nothing")
        << "1a2b" << QStringList{masked("0,01"), masked("0,01"), masked("0,12"), masked("0,12")};
    // Each Backspace removes one digit and regroups the rest, so 1.234,56 turns into 123,45 and
    // the point disappears.
    QTest::newRow("thousands then backspace")
        << "123456<<" << QStringList{masked("0,01"),   masked("0,12"),     masked("1,23"),   masked("12,34"),
                                     masked("123,45"), masked("1.234,56"), masked("123,45"), masked("12,34")};
    QTest::newRow("deleting the only digit empties") << "1<" << QStringList{masked("0,01"), ""};
    QTest::newRow("leading zeros") << "005" << QStringList{masked("0,00"), masked("0,00"), masked("0,05")};
    QTest::newRow("negative") << "-5<<" << QStringList{"-", masked("0,05", true), "-", ""};
    // The 3 lands in front of "R$", and the digits are then read from left to right as 3012,
    // giving 30,12.
    QTest::newRow("digit typed at the start")
        << "12^3" << QStringList{masked("0,01"), masked("0,12"), masked("0,12"), masked("30,12")};
    QTest::newRow("select all and delete")
        << "123~<" << QStringList{masked("0,01"), masked("0,12"), masked("1,23"), masked("1,23"), ""};
    // The 9 replaces the whole selection, so nothing of 1,23 may remain in the result.
    QTest::newRow("select all and type") << "123~9"
                                         << QStringList{masked("0,01"), masked("0,12"), masked("1,23"), masked("1,23"),
                                                        masked("0,09")};
}

void TestMoneyMask::typing()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, expected);
    QLineEdit field;
    valueMask().attachTo(&field);
    field.show();
    QCOMPARE(type(&field, keys), expected);
}

void TestMoneyMask::sharedBetweenFields()
{
    // "Mínimo" and "Máximo" share the one mask; edits of one must not leak into the other.
    QLineEdit minimum;
    QLineEdit maximum;
    valueMask().attachTo(&minimum);
    valueMask().attachTo(&maximum);
    minimum.show();
    maximum.show();
    // The edits alternate on purpose. If the mask kept one previous text for both fields, the 3
    // and the Backspace in the first field would be judged against the text of the second. The
    // first goes 0,12, then 1,23, then 0,12 again; the second goes from 0,09 to 9,99.
    type(&minimum, QStringLiteral("12"));
    type(&maximum, QStringLiteral("9"));
    type(&minimum, QStringLiteral("3<"));
    type(&maximum, QStringLiteral("99"));
    QCOMPARE(minimum.text(), masked("0,12"));
    QCOMPARE(maximum.text(), masked("9,99"));
}

void TestMoneyMask::programmaticTextIsNotMasked()
{
    // Re-showing a stored bound sets the text directly; the next keystroke masks it.
    QLineEdit field;
    valueMask().attachTo(&field);
    field.show();
    field.setText(QStringLiteral("R$ 10,00"));
    QCOMPARE(field.text(), QStringLiteral("R$ 10,00"));
    // Backspace must act on the last digit: "R$ 10,0" has the digits 100, which the mask shows as
    // 1,00, now with its own no-break space.
    field.end(false);
    QCOMPARE(type(&field, QStringLiteral("<")), QStringList{masked("1,00")});
}

void TestMoneyMask::amountsStopAtTwelveDigits()
{
    QLineEdit field;
    // The limit and the mask are attached in one call, with the limit first in the list.
    InputFormatter::attach(&field, {&moneyDigitLimit(), &valueMask()});
    field.show();
    // There is one entry per key, counted from 0, so index 11 is the twelfth digit, 12 the refused
    // 9, 13 the Backspace and 14 the 9 that fits again.
    const QStringList seen = type(&field, QStringLiteral("1234567890129<9"));
    QCOMPARE(seen.at(11), masked("1.234.567.890,12"));
    QCOMPARE(seen.at(12), masked("1.234.567.890,12")); // a 13th digit is refused
    QCOMPARE(seen.at(13), masked("123.456.789,01"));
    QCOMPARE(seen.at(14), masked("1.234.567.890,19"));
    // Leading zeros are not digits of the amount; a paste of a longer number is refused whole.
    field.clear();
    QCOMPARE(type(&field, QStringLiteral("0000000000000005")).last(), masked("0,05"));
    field.selectAll();
    // The insertion would replace the selected text with 14 digits. It is neither cut to twelve
    // nor allowed to clear the field; the old amount stays.
    field.insert(QStringLiteral("99999999999999"));
    QCOMPARE(field.text(), masked("0,05"));
}

// QLineEdit needs a running QApplication, which this macro creates.
QTEST_MAIN(TestMoneyMask)
#include "tst_MoneyMask.moc"
