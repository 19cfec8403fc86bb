// The dd/mm/aaaa mask of the date fields: what typing and deleting show, and which texts
// name a day.
#include "format/DateMask.h"

#include <QTest>

// Table-driven checks of the mask's two halves: format(), which reshapes the text after each edit,
// and parse(), which accepts only a complete, real date.
class TestDateMask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typingAndDeleting_data()
    {
        // The field's text before the edit, then the raw text and cursor the edit produced, then
        // what the mask must turn them into.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("shownCursor");
        QTest::newRow("first digit") << ""
                                     << "1" << 1 << "1" << 1;
        QTest::newRow("day complete shows its slash") << "1"
                                                      << "13" << 2 << "13/" << 3;
        QTest::newRow("month digit after the slash") << "13/"
                                                     << "13/1" << 4 << "13/1" << 4;
        QTest::newRow("month complete") << "13/1"
                                        << "13/12" << 5 << "13/12/" << 6;
        QTest::newRow("year") << "13/12/202"
                              << "13/12/2026" << 10 << "13/12/2026" << 10;
        // Only eight digits fit, so the extra one is cut and the cursor drops from 11 to 10, the
        // end of the text.
        QTest::newRow("ninth digit dropped") << "13/12/2026"
                                             << "13/12/20261" << 11 << "13/12/2026" << 10;
        QTest::newRow("letters and spaces dropped") << "13/"
                                                    << "13/a" << 4 << "13/" << 3;
        QTest::newRow("pasted digits") << ""
                                       << "01122026" << 8 << "01/12/2026" << 10;
        QTest::newRow("pasted with dashes") << ""
                                            << "01-12-2026" << 10 << "01/12/2026" << 10;
        // The digits are the same before and after, so the slash would simply come back. Taking
        // the 3 as well lets backspace move on.
        QTest::newRow("backspace over a slash takes the digit") << "13/"
                                                                << "13" << 2 << "1" << 1;
        QTest::newRow("backspace in the month") << "13/12/"
                                                << "13/12" << 5 << "13/1" << 4;
        // The digits 133122026 are cut to 13312202 and regrouped. The cursor had three digits to
        // its left and still has: "13/3" puts it at 4. Month 31 passes, as ranges are left to
        // parse().
        QTest::newRow("digit typed in the middle") << "13/12/2026"
                                                   << "133/12/2026" << 3 << "13/31/2202" << 4;
    }
    void typingAndDeleting()
    {
        QFETCH(QString, before);
        QFETCH(QString, edited);
        QFETCH(int, cursor);
        QFETCH(QString, shown);
        QFETCH(int, shownCursor);
        DateMask mask;
        const EditValue out = mask.format(before, {edited, cursor});
        QCOMPARE(out.text, shown);
        QCOMPARE(out.cursor, shownCursor);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::newRow("a day") << "13/12/2026" << QDate(2026, 12, 13);
        QTest::newRow("leap day") << "29/02/2028" << QDate(2028, 2, 29);
        // An invalid QDate in the table means that no date is expected; 2026 is not a leap year.
        QTest::newRow("no leap day") << "29/02/2026" << QDate();
        QTest::newRow("31 of February") << "31/02/2026" << QDate();
        QTest::newRow("month 13") << "01/13/2026" << QDate();
        QTest::newRow("day 0") << "00/12/2026" << QDate();
        QTest::newRow("incomplete") << "13/12/20" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("other separators") << "13-12-2026" << QDate();
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        const std::optional<QDate> parsed = DateMask::parse(text);
        // value_or() turns an empty result into the invalid QDate the table uses.
        QCOMPARE(parsed.value_or(QDate()), day);
    }
};

QTEST_APPLESS_MAIN(TestDateMask)
#include "tst_DateMask.moc"
