/*
 * Checks how a payment is built from the JSON of a transaction, and how its date-times are read.
 * The table rows hold JSON or date text that goes through the parser under test, and the resulting
 * fields are compared as optionals, so an absent field differs from an empty one. Date-times are
 * also compared with a second reader written as a regular expression, and the instants used for
 * filters are checked minute by minute around clock changes. The time zone is process-wide state:
 * it is set before the tests start, and the test that changes it puts it back. Full transactions
 * are read strictly and throw DataError, while the answer for a new charge is read loosely.
 */
#include "base/DataError.h"
#include "model/IsoDateTime.h"
#include "model/Payment.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTest>
#include <QVariant>

#include <ctime>

namespace {

// Returns the top-level object. A document whose top level is an array would give an empty object
// here, so tests that need another kind of value wrap it in one.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    // A typing error in a test's JSON ends the whole run. Otherwise it could pass for one of the
    // errors that the tests expect.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", text);
    return document.object();
}

// The accepted date-time grammar written as one regular expression, with the fields read the
// way the parser reads them; the parser must agree with it on every text, accepted or not.
std::optional<QDateTime> referenceDateTime(const QString &text)
{
    // The back references make the separators agree: "2023-0504" and "13:2000" fail because the
    // second separator must repeat the first, even when the first is empty. The zone part sits
    // inside the optional time part, so a date followed directly by Z does not match. In this
    // pattern \d stands for ASCII digits only, which keeps full-width digits out.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?<year>\d{4})(?<dsep>-?)(?<month>\d{2})\k<dsep>(?<day>\d{2}))"
        R"((?:[Tt ](?<hour>\d{2})(?:(?<tsep>:?)(?<minute>\d{2})(?:\k<tsep>(?<second>\d{2})(?:[.,](?<fraction>\d+))?)?)?)"
        R"(\s*(?:(?<utc>[Zz])|(?<sign>[+-])(?<offh>\d{2})(?::?(?<offm>\d{2}))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // A group that took no part in the match is captured as an empty text, and toInt() turns that
    // into 0. This is how a date alone becomes midnight and "+02" gets zero offset minutes.
    auto field = [&m](const char *name) { return m.captured(QLatin1String(name)).toInt(); };
    // The fraction is cut to milliseconds, not rounded. Two zeros are appended and three digits
    // kept: "5" becomes 500, and "9996" becomes 999, so a time just before midnight cannot slip
    // into the next day.
    const QString fraction = m.captured(QStringLiteral("fraction"));
    const QDate date(field("year"), field("month"), field("day"));
    const QTime time(field("hour"), field("minute"), field("second"),
                     fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt());
    // The pattern checks only the shape. Values such as 29 February 2023, the year 0, hour 24 or
    // second 60 are refused here by QDate and QTime.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString sign = m.captured(QStringLiteral("sign"));
    // Without Z or an offset the text means local time, and the result keeps that as its time
    // spec.
    if (m.captured(QStringLiteral("utc")).isEmpty() && sign.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (field("offh") > 23 || field("offm") > 59)
        return std::nullopt;
    // The wall time is ahead of UTC for a plus sign, so the offset is subtracted: 01:00 at +05:30
    // is 19800 seconds back, 19:30 on the day before. For a minus sign it is added.
    const int offset = (field("offh") * 60 + field("offm")) * 60;
    return QDateTime(date, time, Qt::UTC).addSecs(sign == QLatin1String("-") ? offset : -offset);
}

} // namespace

class TestPayment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fullTransaction();
    void id_data();
    void id();
    void price_data();
    void price();
    void createdAt_data();
    void createdAt();
    void dateTimeGrammar_data();
    void dateTimeGrammar();
    void instantsAcrossOffsetChanges_data();
    void instantsAcrossOffsetChanges();
    void wrongTypesThrow_data();
    void wrongTypesThrow();
    void travelsInAVariant();
    void createdCharge_data();
    void createdCharge();
};

// QtTest runs this function before the test functions and their tables, so the local date-times in
// the rows and those in the parser use the same zone.
void TestPayment::initTestCase()
{
    // Far from UTC, so a local date-time and a UTC one of the same wall time differ.
    qputenv("TZ", "America/Sao_Paulo");
}

void TestPayment::fullTransaction()
{
    // The keys the payment does not use, here the customer object, must not disturb the reading.
    // The price arrives as a number and is kept as formatted text.
    const Payment payment = Payment::setPaymentModel(json(R"({
        "payment_id": 17, "transaction_reference": "99", "qr_code_base64": "iVBORw0KGgo=",
        "link_payment": "00020126...6304ABCD", "payment_status": "approved", "price": 1234.5,
        "created_at": "2023-05-04T13:20:00.000000Z", "customer": {"ignored": true}})"));
    QCOMPARE(payment.id, std::optional<qint64>(17));
    QCOMPARE(payment.qrCodeBase64, std::optional<QString>(QStringLiteral("iVBORw0KGgo=")));
    QCOMPARE(payment.linkPayment, std::optional<QString>(QStringLiteral("00020126...6304ABCD")));
    QCOMPARE(payment.status, std::optional<QString>(QStringLiteral("approved")));
    QCOMPARE(payment.value, std::optional<QString>(QStringLiteral("R$ 1.234,50")));
    QCOMPARE(payment.createdAt, std::optional<QDateTime>(QDateTime(QDate(2023, 5, 4), QTime(13, 20), Qt::UTC)));

    // A missing key and an explicit null must both leave the field absent. Only the optional
    // fields may be left out this way; a missing price is an error.
    const Payment sparse = Payment::setPaymentModel(
        json(R"({"transaction_reference": "5", "price": "1", "qr_code_base64": null, "payment_status": null})"));
    QVERIFY(!sparse.qrCodeBase64 && !sparse.linkPayment && !sparse.status && !sparse.createdAt);
    QCOMPARE(sparse.value, std::optional<QString>(QStringLiteral("R$ 1,00")));
}

// The id comes from payment_id when it has a value and otherwise from transaction_reference, which
// is text and has to be converted.
void TestPayment::id_data()
{
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("payment_id wins") << R"({"payment_id": 17, "transaction_reference": "99", "price": 1})"
                                     << qint64(17);
    // When payment_id is present, the reference is not validated, so its bad text must not cause
    // an error.
    QTest::newRow("payment_id wins over a bad reference")
        << R"({"payment_id": 17, "transaction_reference": "x", "price": 1})" << qint64(17);
    QTest::newRow("no payment_id") << R"({"transaction_reference": "99", "price": 1})" << qint64(99);
    QTest::newRow("null payment_id") << R"({"payment_id": null, "transaction_reference": "99", "price": 1})"
                                     << qint64(99);
    // This is 2 to the power of 53 plus 1, the first positive whole number a double cannot hold.
    // Going through a double would give a number ending in 992, so the text must be read as an
    // integer.
    QTest::newRow("large reference") << R"({"transaction_reference": "9007199254740993", "price": 1})"
                                     << qint64(9007199254740993);
    // Leading zeros are decimal padding; reading them as an octal prefix would give 34.
    QTest::newRow("leading zeros") << R"({"transaction_reference": "0042", "price": 1})" << qint64(42);
}

void TestPayment::id()
{
    QFETCH(QString, transaction);
    QFETCH(qint64, expected);
    QCOMPARE(Payment::setPaymentModel(json(transaction.toUtf8().constData())).id, std::optional<qint64>(expected));
}

// The price column holds raw JSON. The rows with inner quotes therefore produce a JSON string and
// the others a JSON number, and both kinds must give the same money text.
void TestPayment::price_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << "1500"
                             << "R$ 1.500,00";
    QTest::newRow("integer as text") << R"("1500")"
                                     << "R$ 1.500,00";
    QTest::newRow("decimal") << "12.5"
                             << "R$ 12,50";
    QTest::newRow("whole decimal as text") << R"("10.00")"
                                           << "R$ 10,00";
    QTest::newRow("whole number") << "10"
                                  << "R$ 10,00";
    // As a JSON number this becomes a double slightly below 1.005. The expected 1,01 means that
    // rounding has to start from the short decimal text of the number, not from its binary value.
    QTest::newRow("half centavo number") << "1.005"
                                         << "R$ 1,01";
    QTest::newRow("small") << "0.99"
                           << "R$ 0,99";
}

void TestPayment::price()
{
    QFETCH(QString, price);
    QFETCH(QString, expected);
    const QString transaction = QStringLiteral(R"({"payment_id": 1, "price": %1})").arg(price);
    QCOMPARE(Payment::setPaymentModel(json(transaction.toUtf8().constData())).value, std::optional<QString>(expected));
}

// The expected value fixes both the instant and the time spec: text without a zone stays local,
// and text with Z or an offset becomes UTC.
void TestPayment::createdAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("space, no zone: local")
        << "2023-05-04 13:20:00" << QDateTime(QDate(2023, 5, 4), QTime(13, 20), Qt::LocalTime);
    QTest::newRow("Z with microseconds: UTC")
        << "2023-05-04T13:20:00.000000Z" << QDateTime(QDate(2023, 5, 4), QTime(13, 20), Qt::UTC);
    QTest::newRow("date alone: local midnight")
        << "2023-05-04" << QDateTime(QDate(2023, 5, 4), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("T without seconds") << "2023-05-04T13:20"
                                       << QDateTime(QDate(2023, 5, 4), QTime(13, 20), Qt::LocalTime);
    QTest::newRow("long fraction kept to the millisecond")
        << "2023-05-04T13:20:00.123456789Z" << QDateTime(QDate(2023, 5, 4), QTime(13, 20, 0, 123), Qt::UTC);
    QTest::newRow("short fraction") << "2023-05-04T13:20:00.5Z"
                                    << QDateTime(QDate(2023, 5, 4), QTime(13, 20, 0, 500), Qt::UTC);
    // The offset is behind UTC, so three hours are added and 13:20 becomes 16:20.
    QTest::newRow("negative offset") << "2023-05-04T13:20:00-03:00"
                                     << QDateTime(QDate(2023, 5, 4), QTime(16, 20), Qt::UTC);
    QTest::newRow("positive offset crossing midnight")
        << "2023-05-04T01:00:00+05:30" << QDateTime(QDate(2023, 5, 3), QTime(19, 30), Qt::UTC);
    QTest::newRow("offset without colon")
        << "2023-05-04 13:20:00+0100" << QDateTime(QDate(2023, 5, 4), QTime(12, 20), Qt::UTC);
    QTest::newRow("offset hours only") << "2023-05-04T13:20:00+02"
                                       << QDateTime(QDate(2023, 5, 4), QTime(11, 20), Qt::UTC);
    // The separators may be left out altogether, as long as they are missing from both the date
    // and the time parts.
    QTest::newRow("compact form") << "20230504T132000Z" << QDateTime(QDate(2023, 5, 4), QTime(13, 20), Qt::UTC);
}

void TestPayment::createdAt()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QJsonObject transaction{{"payment_id", 1}, {"price", 1}, {"created_at", text}};
    const std::optional<QDateTime> parsed = Payment::setPaymentModel(transaction).createdAt;
    // Stops the test before the dereference below when the field is absent.
    QVERIFY(parsed);
    QCOMPARE(*parsed, expected);
    // Same instant is not enough: UTC stays UTC and local stays local.
    QCOMPARE(parsed->timeSpec(), expected.timeSpec());
}

// No row stores a verdict: the test asks the reference pattern whether a text is acceptable, and
// the headings in the list are only for the reader. A new text can thus be added by itself.
void TestPayment::dateTimeGrammar_data()
{
    QTest::addColumn<QString>("text");
    const char16_t *texts[] = {
        // accepted
        u"2023-05-04T13",
        u"2023-05-04t13:20",
        u"20230504 1320",
        u"20230504T132000,5",
        u"2023-05-04T13:20:00 Z",
        u"2023-05-04T13:20:00\t-03",
        u"  2023-05-04T13:20Z \n",
        u"2023-05-04T13:20:00.1234567+05:30",
        u"2023-05-04T13Z",
        u"2023-05-04T13-0130",
        u"2024-02-29",
        u"2023-12-31T23:59:59.999z",
        u"2023-12-31T23:59:59.9996Z",
        u"2023-05-04T13:20:00+23:59",
        u"2023-05-04T13:20:00\u00A0Z",
        // refused
        u"2023-0504",
        u"202305-04",
        u"2023-05-04T13:2000",
        u"2023-05-04T1320:00",
        u"2023-05-04T13:20:",
        u"2023-05-04T13:20:00.",
        u"2023-05-04T13:20:00+03:",
        u"2023-05-04T13:20:00+033",
        u"2023-05-04T13:20:00+24:00",
        u"2023-05-04T13:20:00+03:60",
        u"2023-05-04Z",
        u"2023-05-04 Z",
        u"2023-05-04T",
        u"2023-05-04T1",
        u"2023-05-04T13:20:60",
        u"2023-05-04T24:00",
        u"0000-01-01",
        u"2023-02-29",
        u"2023-05-04T13:20:00ZZ",
        u"2023-05-04X13:20",
        u"2023-05-04T13:20:00 +03:00 x",
        u"2023-05-04T13:20:00+03:00:00",
        u"2023-05-04T13:20+",
        u"\uFF12\uFF10\uFF12\uFF13-05-04",
        u"2023-05-04T13:2\u0661",
        u"",
        u"  ",
    };
    // The running number keeps row names apart and makes rows with empty or blank text
    // recognisable in the output.
    int row = 0;
    for (const char16_t *text : texts)
        QTest::addRow("%d: \"%s\"", ++row, QString::fromUtf16(text).toUtf8().constData()) << QString::fromUtf16(text);
}

void TestPayment::dateTimeGrammar()
{
    QFETCH(QString, text);
    const std::optional<QDateTime> expected = referenceDateTime(text);
    std::optional<QDateTime> parsed;
    // The parser reports a refusal by throwing, and the reference by returning nothing. Turning
    // the DataError into an absent value makes the two comparable; an exception of another type is
    // not caught and fails the test.
    try {
        parsed = IsoDateTime::parse(text);
    } catch (const DataError &) {
        parsed.reset();
    }
    // Both must accept or both refuse. The check comes first because a mismatch ends the test
    // here, so the dereferences below run only when both values exist.
    QCOMPARE(parsed.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(*parsed, *expected);
        QCOMPARE(parsed->timeSpec(), expected->timeSpec());
    }

    // The instants read for filters agree, and refuse the same texts.
    IsoInstants instants;
    // Reaching the line after the call means the text was accepted, so the reference must have
    // accepted it too; landing in the handler means the opposite. Either kind of disagreement
    // fails.
    try {
        const qint64 instant = instants.msecsSinceEpoch(text);
        QVERIFY(expected);
        QCOMPARE(instant, expected->toMSecsSinceEpoch());
    } catch (const DataError &) {
        QVERIFY(!expected);
    }
}

void TestPayment::instantsAcrossOffsetChanges_data()
{
    // Zones as rules, so no zone database is needed: an hour skipped and one repeated at
    // midnight, a half-hour change, and a change in the middle of the night.
    QTest::addColumn<QByteArray>("zone");
    // Both dates are included in the range. A change at midnight needs the day before as well,
    // since the clock may go back into it.
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // In these rules a positive number lies west of Greenwich, so BRT3 is UTC-3. M11.1.0/0 is the
    // first Sunday of November at 0:00, which is 4 November 2018: the wall times from 0:00 to 0:59
    // do not exist on that day.
    QTest::newRow("summer time at midnight")
        << QByteArray("BRT3BRST,M11.1.0/0,M2.3.0/0") << QDate(2018, 11, 3) << QDate(2018, 11, 4);
    // M2.3.0/0 is the third Sunday of February, 17 February 2019. At midnight the clock returns to
    // 23:00, so the last hour of the 16th happens twice.
    QTest::newRow("back at midnight") << QByteArray("BRT3BRST,M11.1.0/0,M2.3.0/0") << QDate(2019, 2, 16)
                                      << QDate(2019, 2, 17);
    // The offset changes from 11:00 to 10:30 on the first Sunday of April, at the default hour of
    // 2:00. The wall times from 1:30 to 1:59 occur twice, which breaks code that assumes changes
    // of whole hours.
    QTest::newRow("half an hour back") << QByteArray("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0") << QDate(2023, 4, 1)
                                       << QDate(2023, 4, 2);
    QTest::newRow("half an hour forward")
        << QByteArray("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0") << QDate(2023, 10, 1) << QDate(2023, 10, 1);
    // The last Sunday of March, at 1:00: the day starts with one offset and ends with another, so
    // a single offset for the whole day would be wrong.
    QTest::newRow("forward at 1:00") << QByteArray("GMT0BST,M3.5.0/1,M10.5.0") << QDate(2023, 3, 26)
                                     << QDate(2023, 3, 26);
}

void TestPayment::instantsAcrossOffsetChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // The zone set for the whole test class is saved here, because later tests depend on it.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", zone);
    // The C library keeps the zone it has already read, so changing the variable must be followed
    // by tzset() to take effect.
    tzset();
    // The guard also runs when a failed check leaves the function early, so the special zone
    // cannot spill into the next row or test.
    const auto restore = qScopeGuard([&before] {
        qputenv("TZ", before);
        tzset();
    });
    // Every minute of those days, read in one pass as a filter reads them (and once more in
    // reverse order, so a day is first met through its last minute too). A wall time that
    // exists must come back from its instant; one the change skipped must be read as parse()
    // reads it. (A repeated wall time has two instants; the C library's choice between them
    // depends on its earlier calls, so either is right.)
    QStringList texts;
    // Builds 1440 texts for each day. The fixed 07.250 gives nonzero seconds and milliseconds, so
    // a reader that loses either fails the round trip.
    for (QDate day = first; day <= last; day = day.addDays(1))
        for (int minute = 0; minute < 24 * 60; ++minute)
            texts << QStringLiteral("%1T%2:%3:07.250")
                         .arg(day.toString(Qt::ISODate))
                         .arg(minute / 60, 2, 10, QLatin1Char('0'))
                         .arg(minute % 60, 2, 10, QLatin1Char('0'));
    // Takes the instant back to local time and compares date and time separately. Comparing whole
    // QDateTime values would compare instants, and a repeated wall time may rightly have the other
    // of its two instants. When the round trip fails, the time was skipped by the change, and the
    // result must equal that of parse().
    const auto check = [](IsoInstants &instants, const QString &text) {
        const qint64 instant = instants.msecsSinceEpoch(text);
        const QDateTime wall = QDateTime::fromString(text, Qt::ISODateWithMs);
        const QDateTime back = QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
        if (back.date() == wall.date() && back.time() == wall.time())
            return true;
        return instant == IsoDateTime::parse(text).toMSecsSinceEpoch();
    };
    // Each direction has its own reader, kept for the whole pass, so that anything it carries over
    // from earlier texts is put to the test in both orders.
    IsoInstants forward;
    IsoInstants backward;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &text = texts.at(i);
        // Runs from the last text to the first: for i = 0 this is 23:59 of the last day.
        const QString &reversed = texts.at(texts.size() - 1 - i);
        QVERIFY2(check(forward, text), qPrintable(text));
        QVERIFY2(check(backward, reversed), qPrintable(reversed));
    }
}

// Apart from the fault being tested, the rows about optional fields and prices carry a valid id,
// and the rows about ids carry a valid price. Keep that when adding rows, or the error may come
// from a different field than the row's name says.
void TestPayment::wrongTypesThrow_data()
{
    QTest::addColumn<QString>("transaction");
    QTest::newRow("payment_id as text") << R"({"payment_id": "17", "price": 1})";
    QTest::newRow("payment_id fractional") << R"({"payment_id": 17.5, "price": 1})";
    QTest::newRow("payment_id boolean") << R"({"payment_id": true, "price": 1})";
    QTest::newRow("no id at all") << R"({"price": 1})";
    // A null reference does not count as an id, and there is no payment_id to use in its place.
    QTest::newRow("null reference") << R"({"transaction_reference": null, "price": 1})";
    QTest::newRow("reference as number") << R"({"transaction_reference": 99, "price": 1})";
    QTest::newRow("reference with letters") << R"({"transaction_reference": "12a", "price": 1})";
    QTest::newRow("reference empty") << R"({"transaction_reference": "", "price": 1})";
    // Only digits are accepted in a reference, so even a sign that an integer conversion would
    // understand is refused.
    QTest::newRow("reference signed") << R"({"transaction_reference": "-5", "price": 1})";
    // The number has 20 digits, while the largest qint64 has 19; it must be reported and not
    // wrapped into another id.
    QTest::newRow("reference too large") << R"({"transaction_reference": "99999999999999999999", "price": 1})";
    QTest::newRow("qr code as number") << R"({"payment_id": 1, "price": 1, "qr_code_base64": 5})";
    QTest::newRow("link as object") << R"({"payment_id": 1, "price": 1, "link_payment": {}})";
    QTest::newRow("status as array") << R"({"payment_id": 1, "price": 1, "payment_status": ["approved"]})";
    QTest::newRow("price missing") << R"({"payment_id": 1})";
    QTest::newRow("price null") << R"({"payment_id": 1, "price": null})";
    QTest::newRow("price not numeric") << R"({"payment_id": 1, "price": "doze"})";
    QTest::newRow("price with decimal comma") << R"({"payment_id": 1, "price": "12,50"})";
    QTest::newRow("price boolean") << R"({"payment_id": 1, "price": true})";
    QTest::newRow("created_at a word") << R"({"payment_id": 1, "price": 1, "created_at": "ontem"})";
    // A number is refused even though it could be read as seconds since 1970; the field must be
    // text.
    QTest::newRow("created_at a number") << R"({"payment_id": 1, "price": 1, "created_at": 1683206400})";
    // This row and the next ones have the right shape but impossible values, so checking the
    // pattern alone is not enough.
    QTest::newRow("created_at month 13") << R"({"payment_id": 1, "price": 1, "created_at": "2023-13-01"})";
    QTest::newRow("created_at 30 February") << R"({"payment_id": 1, "price": 1, "created_at": "2023-02-30 10:00"})";
    QTest::newRow("created_at hour 25") << R"({"payment_id": 1, "price": 1, "created_at": "2023-05-04T25:00:00"})";
    QTest::newRow("created_at trailing text") << R"({"payment_id": 1, "price": 1, "created_at": "2023-05-04 ontem"})";
    QTest::newRow("created_at empty") << R"({"payment_id": 1, "price": 1, "created_at": ""})";
}

void TestPayment::wrongTypesThrow()
{
    QFETCH(QString, transaction);
    // Parsed outside the try block, so that only the building of the payment is expected to throw.
    const QJsonObject data = json(transaction.toUtf8().constData());
    try {
        Payment::setPaymentModel(data);
        QFAIL("no DataError");
    } catch (const DataError &error) {
        // The error must also carry some text; an exception with an empty message does not satisfy
        // the test.
        QVERIFY(!error.message().isEmpty());
    }
}

// Checks that the type is known to the meta-type system and that its fields survive the trip
// through a QVariant, including the ones left absent.
void TestPayment::travelsInAVariant()
{
    Payment payment;
    payment.value = QStringLiteral("R$ 12,34");
    payment.id = 3;
    const QVariant argument = QVariant::fromValue(payment);
    QVERIFY(argument.canConvert<Payment>());
    QCOMPARE(argument.value<Payment>(), payment);
}

void TestPayment::createdCharge_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<Payment>("expected");
    // Builds an expected payment from the three fields a charge can fill. The value stays absent
    // here and is set by the test itself.
    const auto charge = [](std::optional<qint64> id, std::optional<QString> qr, std::optional<QString> link) {
        Payment payment;
        payment.id = id;
        payment.qrCodeBase64 = std::move(qr);
        payment.linkPayment = std::move(link);
        return payment;
    };
    const QString qr = QStringLiteral("iVBOR");
    const QString link = QStringLiteral("https://127.0.0.1/pay/17");
    QTest::newRow("every field")
        << R"({"payment_id": 17, "qr_code_base64": "iVBOR", "link_payment": "https://127.0.0.1/pay/17"})"
        << charge(17, qr, link);
    // JSON does not separate 17.0 from 17, so a number with no fractional part counts as whole
    // however it is written.
    QTest::newRow("whole number written with a point") << R"({"payment_id": 17.0})" << charge(17, {}, {});
    // The largest id that is accepted. It lies below 2 to the power of 53, where a double still
    // holds each whole number exactly.
    QTest::newRow("largest id") << R"({"payment_id": 9000000000000000})" << charge(9000000000000000, {}, {});
    QTest::newRow("negative id") << R"({"payment_id": -3})" << charge(-3, {}, {});
    // Only the field that cannot be used is dropped: the id is absent, but the QR code of the same
    // answer is kept.
    QTest::newRow("fraction") << R"({"payment_id": 17.5, "qr_code_base64": "iVBOR"})" << charge({}, qr, {});
    // One above the limit is treated as absent, although a qint64 could hold it.
    QTest::newRow("too large") << R"({"payment_id": 9000000000000001})" << charge({}, {}, {});
    QTest::newRow("id as text") << R"({"payment_id": "17"})" << charge({}, {}, {});
    // A number or a null in place of a text leaves that field absent, where a number would make
    // the strict reading of a transaction throw.
    QTest::newRow("texts of another type")
        << R"({"payment_id": 17, "qr_code_base64": 5, "link_payment": null})" << charge(17, {}, {});
    // An array has no fields to take, so the payment stays as it was.
    QTest::newRow("no object") << R"(["17"])" << charge({}, {}, {});
}

// A new charge's answer is read loosely: what cannot be used stays absent, and nothing throws.
void TestPayment::createdCharge()
{
    QFETCH(QString, data);
    QFETCH(Payment, expected);
    // The value is wrapped in an object because the json() helper returns only objects, and one
    // row is an array.
    const QByteArray wrapped = QByteArrayLiteral("{\"data\": ") + data.toUtf8() + QByteArrayLiteral("}");
    Payment payment;
    // The price is already known when the charge's answer arrives. Giving both payments the same
    // value shows that taking the answer leaves it alone.
    payment.value = QStringLiteral("R$ 1,00");
    expected.value = payment.value;
    payment.takeCreatedCharge(json(wrapped.constData()).value(QStringLiteral("data")));
    QCOMPARE(payment, expected);
}

// Reading JSON and date-times needs no application object, so none is created.
QTEST_APPLESS_MAIN(TestPayment)
#include "tst_Payment.moc"
