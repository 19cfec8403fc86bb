/*
 * Checks the two date texts of DateTimeUtils, the long Portuguese one with weekday and time and
 * the short dd/mm one, and that both refuse an invalid date-time. Tables hold the edge cases, and
 * a loop over a whole year compares the names with Qt's own Brazilian locale. The process default
 * is set to US English first, so a formatter that leaned on the default locale would fail.
 */
#include "base/DataError.h"
#include "format/DateTimeUtils.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

class TestDateTimeUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dateTimeInFull_data();
    void dateTimeInFull();
    void namesAreThoseOfTheBrazilianLocale();
    void toDate_data();
    void toDate();
    void invalidDateTimeThrows();
};

void TestDateTimeUtils::initTestCase()
{
    // The names must be Portuguese whatever the process runs with.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestDateTimeUtils::dateTimeInFull_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");

    QTest::newRow("friday") << QDateTime(QDate(2024, 12, 13), QTime(14, 5))
                            << "sexta-feira, 13 de dezembro de 2024 - 14:05";
    QTest::newRow("saturday, single-digit day and hour")
        << QDateTime(QDate(2025, 3, 1), QTime(9, 0)) << "sábado, 1 de março de 2025 - 09:00";
    // Midnight is written 00:00, and the day keeps a single digit in the long form, unlike in
    // toDate().
    QTest::newRow("midnight") << QDateTime(QDate(2025, 1, 1), QTime(0, 0))
                              << "quarta-feira, 1 de janeiro de 2025 - 00:00";
    QTest::newRow("tuesday") << QDateTime(QDate(2024, 2, 27), QTime(23, 59))
                             << "terça-feira, 27 de fevereiro de 2024 - 23:59";
    // A UTC date-time shows its own fields, not the local wall time.
    QTest::newRow("utc late evening") << QDateTime(QDate(2024, 12, 13), QTime(23, 30), Qt::UTC)
                                      << "sexta-feira, 13 de dezembro de 2024 - 23:30";
    // The zone is given in seconds, 9 * 3600 being UTC+9. The text must show the 07:15 stored in
    // the value, with no conversion to local time.
    QTest::newRow("other offset") << QDateTime(QDate(2024, 6, 2), QTime(7, 15), QTimeZone(9 * 3600))
                                  << "domingo, 2 de junho de 2024 - 07:15";
    // The year as it is: the locale's four-digit year would write 0999.
    QTest::newRow("three-digit year") << QDateTime(QDate(999, 1, 2), QTime(0, 0))
                                      << "quarta-feira, 2 de janeiro de 999 - 00:00";
}

void TestDateTimeUtils::dateTimeInFull()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);
    QCOMPARE(DateTimeUtils::dateTimeInFull(dateTime), expected);
}

void TestDateTimeUtils::namesAreThoseOfTheBrazilianLocale()
{
    // Every day of a leap year, so every weekday and month name is met, against the locale.
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    // 2024 is a leap year, so the loop covers 366 days, 29 February included, and stops when the
    // date reaches 2025.
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        // Hour and minute are both below ten, so each comparison also checks that they are padded
        // to 08:07.
        const QDateTime dateTime(day, QTime(8, 7));
        const QString expected =
            portuguese.toString(day, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy")) + QStringLiteral(" - 08:07");
        QCOMPARE(DateTimeUtils::dateTimeInFull(dateTime), expected);
    }
}

void TestDateTimeUtils::toDate_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded day and month") << QDateTime(QDate(2025, 3, 5), QTime(10, 0)) << "05/03/2025";
    QTest::newRow("end of year") << QDateTime(QDate(2024, 12, 31), QTime(23, 59)) << "31/12/2024";
    QTest::newRow("utc keeps its own date") << QDateTime(QDate(2024, 12, 31), QTime(23, 59), Qt::UTC) << "31/12/2024";
    // Day and month are padded to two digits, but the year is written as it is, 999 and not 0999.
    QTest::newRow("three-digit year") << QDateTime(QDate(999, 1, 2), QTime(0, 0)) << "02/01/999";
}

void TestDateTimeUtils::toDate()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);
    QCOMPARE(DateTimeUtils::toDate(dateTime), expected);
}

void TestDateTimeUtils::invalidDateTimeThrows()
{
    // A default-constructed QDateTime is invalid, and both functions must throw DataError for it
    // instead of returning a text.
    QVERIFY_THROWS_EXCEPTION(DataError, DateTimeUtils::dateTimeInFull(QDateTime()));
    QVERIFY_THROWS_EXCEPTION(DataError, DateTimeUtils::toDate(QDateTime()));
}

QTEST_APPLESS_MAIN(TestDateTimeUtils)
#include "tst_DateTimeUtils.moc"
