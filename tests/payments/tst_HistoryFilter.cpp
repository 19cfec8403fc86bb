// The history fetch against the sandbox, and the value and date filters with the bounds
// they store in the shared filter.
#include "AwaitTask.h"
#include "SandboxScript.h"
#include "TestEnvironment.h"

#include "base/DataError.h"
#include "base/AppContext.h"
#include "payments/FilterController.h"
#include "payments/PaymentHistory.h"
#include "platform/ServiceRegistry.h"
#include "sandbox/DemoData.h"
#include "sandbox/SandboxServer.h"
#include "server/ServerSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

namespace {
using Bound = std::optional<double>;
using DateBound = std::optional<QDateTime>;

// Takes any JSON value, since a price may come as a number or as text.
TransactionItem priced(const QJsonValue &price)
{
    return TransactionRecord::fromJson({{QStringLiteral("price"), price}});
}

TransactionItem created(const QString &at)
{
    return TransactionRecord::fromJson({{QStringLiteral("created_at"), at}});
}

// Gives the prices in list order, with "?" for an item that has none, so that such an item still
// shows up in a comparison.
QStringList prices(const TransactionList &list)
{
    QStringList out;
    for (const auto &item : list)
        out << item.priceText().value_or(QStringLiteral("?"));
    return out;
}

// An item without a date appears as an empty text and so still counts.
QStringList dates(const TransactionList &list)
{
    QStringList out;
    for (const auto &item : list)
        out << item.createdAtText().value_or(QString());
    return out;
}

// The time is local, so the instant it stands for depends on the zone the test runs in. The 2018
// and 2019 rows rely on that.
QDateTime localMidnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}
} // namespace

// The filter tests work on lists built in memory and need no server; only the history test starts
// one. What they share is the registered FilterController, where each filter call stores its
// bounds, so it is reset before every test and data row.
class TestHistoryFilter : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

    // 9.99 and 10, then 50 and 50.01, lie on either side of the bounds used below, to show that
    // both ends are inclusive. "25" is text yet must compare as a number, and the last three items
    // have no usable price.
    static TransactionList priceList()
    {
        return {priced(9.99),
                priced(10),
                priced(QStringLiteral("25")),
                priced(50),
                priced(50.01),
                priced(QStringLiteral("NaN")),
                priced(QStringLiteral("abc")),
                TransactionItem{}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        // Must come before the first init(), which already uses the filter. The factory runs when
        // an instance is first asked for, and once more in a new context.
        singleton().registerLazySingleton<FilterController>([] { return std::make_unique<FilterController>(); });
    }
    void init() { FilterController::cleanFilters(); }

    void valueFilter_data()
    {
        // The upper bound comes first, in the order of the filter function's arguments.
        QTest::addColumn<Bound>("upper");
        QTest::addColumn<Bound>("lower");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<Bound>("storedMinimum");
        QTest::addColumn<Bound>("storedMaximum");
        // Not-a-number and unreadable prices are removed by neither bound.
        const QStringList odd{QStringLiteral("NaN"), QStringLiteral("abc"), QStringLiteral("?")};
        QTest::newRow("inclusive range") << Bound(50) << Bound(10) << QStringList{"10", "25", "50"} + odd << Bound(10)
                                         << Bound(50);
        // Upper 10 and lower 50 are put in order before use, so both the kept items and the stored
        // bounds match the row above.
        QTest::newRow("reversed bounds") << Bound(10) << Bound(50) << QStringList{"10", "25", "50"} + odd << Bound(10)
                                         << Bound(50);
        QTest::newRow("only a minimum") << Bound() << Bound(25) << QStringList{"25", "50", "50.01"} + odd << Bound(25)
                                        << Bound();
        // With an upper bound of 10, 9.99 and 10 stay and 25 goes, while the stored minimum stays
        // empty.
        QTest::newRow("only a maximum") << Bound(10) << Bound() << QStringList{"9.99", "10"} + odd << Bound()
                                        << Bound(10);
        QTest::newRow("equal bounds") << Bound(50) << Bound(50) << QStringList{"50"} + odd << Bound(50) << Bound(50);
        QTest::newRow("no bounds") << Bound() << Bound() << QStringList{"9.99", "10", "25", "50", "50.01"} + odd
                                   << Bound() << Bound();
    }
    void valueFilter()
    {
        QFETCH(Bound, upper);
        QFETCH(Bound, lower);
        QFETCH(QStringList, kept);
        QFETCH(Bound, storedMinimum);
        QFETCH(Bound, storedMaximum);
        // A bound left from an earlier call would show in the rows without a minimum, where the
        // stored one has to be empty.
        FilterController::instance().minimumValue = 1234; // every call replaces both bounds
        TransactionList list = priceList();
        TransactionList &result = implementGetFilteredPaymentsForValue(upper, lower, list);
        // The list is filtered in place and the same object is returned, hence the comparison of
        // addresses.
        QCOMPARE(&result, &list);
        QCOMPARE(prices(list), kept);
        QCOMPARE(FilterController::instance().minimumValue, storedMinimum);
        QCOMPARE(FilterController::instance().maximumValue, storedMaximum);
    }

    void dateFilter_data()
    {
        QTest::addColumn<DateBound>("end");
        QTest::addColumn<DateBound>("start");
        QTest::addColumn<TransactionList>("items");
        QTest::addColumn<QStringList>("kept");
        const DateBound dec1 = localMidnight(2024, 12, 1);
        const DateBound dec13 = localMidnight(2024, 12, 13);
        // Holds the last minute before the range, its first instant, a date with a space instead
        // of "T", the last millisecond of the 13th and the midnight after it. The last two items
        // have no readable date.
        const TransactionList december{created(QStringLiteral("2024-11-30T23:59:00")),
                                       created(QStringLiteral("2024-12-01T00:00:00")),
                                       created(QStringLiteral("2024-12-07 15:30")),
                                       created(QStringLiteral("2024-12-13T10:00:00")),
                                       created(QStringLiteral("2024-12-13T23:59:59.999")),
                                       created(QStringLiteral("2024-12-14T00:00:00")),
                                       created(QStringLiteral("não é data")),
                                       TransactionItem{}};
        // As with prices, neither bound removes an item whose date is missing or cannot be read.
        const QStringList unreadable{QStringLiteral("não é data"), QString()};
        // The final day counts whole.
        const QStringList firstToThirteenth{"2024-12-01T00:00:00", "2024-12-07 15:30", "2024-12-13T10:00:00",
                                            "2024-12-13T23:59:59.999"};
        // The end is given as midnight at the start of the 13th, yet 23:59:59.999 that day is kept
        // and 00:00 on the 14th is not.
        QTest::newRow("1 to 13 December") << dec13 << dec1 << december << firstToThirteenth + unreadable;
        QTest::newRow("reversed") << dec1 << dec13 << december << firstToThirteenth + unreadable;
        // An end of 1 December keeps that day's midnight and everything earlier; 7 December is
        // already out.
        QTest::newRow("only an end") << dec1 << DateBound() << december
                                     << QStringList{"2024-11-30T23:59:00", "2024-12-01T00:00:00"} + unreadable;
        QTest::newRow("from a day to the same day")
            << dec13 << dec13 << december << QStringList{"2024-12-13T10:00:00", "2024-12-13T23:59:59.999"} + unreadable;
        // The test runs in America/Sao_Paulo. 16 February 2019 had 25 hours (at 24:00 the
        // clock went back to 23:00, so 23:30 came twice, the second at 02:30Z); 4 November
        // 2018 had no midnight (00:00 became 01:00).
        const TransactionList summer{created(QStringLiteral("2019-02-17T01:30:00Z")),
                                     created(QStringLiteral("2019-02-17T02:30:00Z")),
                                     created(QStringLiteral("2019-02-17T00:00:00-03:00"))};
        // Midnight on the 16th is 02:00Z, and the day ends 25 hours later at 03:00Z. Adding 24
        // hours would stop at 02:00Z and lose the 02:30Z item. The third item is exactly 03:00Z
        // and belongs to the next day.
        QTest::newRow("a day of 25 hours") << DateBound(localMidnight(2019, 2, 16)) << DateBound() << summer
                                           << QStringList{"2019-02-17T01:30:00Z", "2019-02-17T02:30:00Z"};
        const TransactionList spring{
            created(QStringLiteral("2018-11-03T23:59:00-03:00")), created(QStringLiteral("2018-11-04T01:00:00-02:00")),
            created(QStringLiteral("2018-11-04T23:59:00-02:00")), created(QStringLiteral("2018-11-05T00:00:00-02:00"))};
        // 3 November ends at 03:00Z on the 4th, which is 01:00 at -02:00. The second item is that
        // very instant, so it falls on the next day.
        QTest::newRow("the day before a missing midnight") << DateBound(localMidnight(2018, 11, 3)) << DateBound()
                                                           << spring << QStringList{"2018-11-03T23:59:00-03:00"};
        // The day runs from 03:00Z to 02:00Z. Adding 24 hours would end it at 03:00Z and let in
        // the last item, which is 02:00Z.
        QTest::newRow("a day of 23 hours")
            << DateBound(localMidnight(2018, 11, 4)) << DateBound(localMidnight(2018, 11, 4)) << spring
            << QStringList{"2018-11-04T01:00:00-02:00", "2018-11-04T23:59:00-02:00"};
        QTest::newRow("empty list") << dec13 << dec1 << TransactionList{} << QStringList{};

        // Instants, not wall-clock fields: 03:00Z is 00:00 at -03:00.
        const DateBound utcStart = QDateTime(QDate(2024, 12, 13), QTime(3, 0), Qt::UTC);
        // In UTC the items are 02:59, 03:00 and 02:59, so only the middle one reaches the start.
        // The third is dropped although its own clock reads 05:59.
        const TransactionList zoned{created(QStringLiteral("2024-12-13T02:59:00Z")),
                                    created(QStringLiteral("2024-12-13T00:00:00-03:00")),
                                    created(QStringLiteral("2024-12-13T05:59:00+03:00"))};
        QTest::newRow("time-zone designators")
            << DateBound() << utcStart << zoned << QStringList{"2024-12-13T00:00:00-03:00"};
    }
    void dateFilter()
    {
        QFETCH(DateBound, end);
        QFETCH(DateBound, start);
        QFETCH(TransactionList, items);
        QFETCH(QStringList, kept);
        // QFETCH made a local copy of the row's list, so filtering it in place leaves the test
        // data alone.
        TransactionList &result = implementGetFilteredPaymentsForDate(end, start, items);
        QCOMPARE(&result, &items);
        QCOMPARE(dates(items), kept);
        const FilterController &stored = FilterController::instance();
        // The earlier bound is stored as the start.
        if (end && start) {
            QCOMPARE(*stored.initialDate, std::min(*end, *start));
            QCOMPARE(*stored.finalDate, std::max(*end, *start));
        } else {
            // With one bound missing there is nothing to put in order, so each is stored as given,
            // the empty one included.
            QCOMPARE(stored.initialDate, start);
            QCOMPARE(stored.finalDate, end);
        }
    }

    void cleanFiltersAndOrder()
    {
        TransactionList list;
        implementGetFilteredPaymentsForValue(50, 10, list);
        implementGetFilteredPaymentsForDate(localMidnight(2024, 1, 2), localMidnight(2024, 1, 1), list);
        // The bounds are stored even when the list is empty.
        QVERIFY(FilterController::instance().hasBounds());
        // changeOrder returns the order it has just set.
        QCOMPARE(FilterController::changeOrder(false), false);
        QCOMPARE(FilterController::instance().recentFirst, false);
        FilterController::cleanFilters();
        QVERIFY(!FilterController::instance().hasBounds());
        // Cleaning also puts the order back to most recent first, its default.
        QVERIFY(FilterController::instance().recentFirst);
        // The order alone is no bound.
        FilterController::changeOrder(false);
        QVERIFY(!FilterController::instance().hasBounds());
    }

    void aNewContextKeepsTheRegistrationNotTheFilter()
    {
        FilterController::changeOrder(false);
        // Kept as an address to tell the instances apart: instance() answers for the context now
        // in force.
        const FilterController *before = &FilterController::instance();
        {
            // As the root's: start-up registered the filter before this context existed.
            AppContext next;
            // The new context builds its own filter from the earlier registration, so it starts
            // with the default order and not the false set above.
            QVERIFY(&FilterController::instance() != before);
            QVERIFY(FilterController::instance().recentFirst);
            TransactionList list;
            // Stored in the inner context's filter only; the checks after the block show that the
            // outer one has no bounds.
            implementGetFilteredPaymentsForValue(50, 10, list);
            QVERIFY(FilterController::instance().hasBounds());
        }
        // The context before comes back with its own filter as it was left.
        QCOMPARE(&FilterController::instance(), before);
        QCOMPARE(FilterController::instance().recentFirst, false);
        QVERIFY(!FilterController::instance().hasBounds());
    }

    void historyFromTheServer()
    {
        sandbox::SandboxServer server;
        QVERIFY(server.start());
        ServerSettings::setCurrent({server.address(), {server.certificate()}});

        const ResultMap padaria = awaitTask(implementGetPaymentsHistory(QStringLiteral("PADARIA123")));
        QVERIFY(padaria.success());
        QVERIFY(padaria.data().isArray());
        // The expected count comes from the demo data's own constant, so the two cannot drift
        // apart.
        QCOMPARE(transactionsOf(padaria).size(), sandbox::DemoData::DefaultHistory);
        QVERIFY(transactionsOf(padaria).first().status().has_value());
        QCOMPARE(server.receivedRequests().first().rawQuery, QByteArray("access_code=PADARIA123"));

        // No "transactions" key: none. A refusal passes through with its message.
        server.scriptNext(QStringLiteral("/api/get-point-of-sale"), answer(R"({"point_of_sales_name":"X"})"));
        const ResultMap none = awaitTask(implementGetPaymentsHistory(QStringLiteral("PADARIA123")));
        QVERIFY(none.success());
        // A missing list is still a success, with null data, which transactionsOf turns into an
        // empty list.
        QVERIFY(none.data().isNull());
        QVERIFY(transactionsOf(none).isEmpty());
        // The script above served one request, so this unknown code gets the sandbox's own
        // refusal.
        const ResultMap refused = awaitTask(implementGetPaymentsHistory(QStringLiteral("NINGUEM")));
        QVERIFY(!refused.success());
        QVERIFY(!refused.message().value_or(QString()).isEmpty());

        // A list with something that is not a charge in it still gives a list.
        server.scriptNext(QStringLiteral("/api/get-point-of-sale"), answer(R"({"transactions":[{"price":1},7,null]})"));
        // The object, the 7 and the null each give an item, so the size stays 3 and nothing
        // throws.
        QCOMPARE(transactionsOf(awaitTask(implementGetPaymentsHistory(QStringLiteral("PADARIA123")))).size(), 3);
        server.scriptNext(QStringLiteral("/api/get-point-of-sale"), answer(R"({"transactions":"nenhuma"})"));
        // A "transactions" value that is not a list throws, unlike a missing one or a list with
        // odd entries.
        QVERIFY_THROWS_EXCEPTION(DataError, awaitTask(implementGetPaymentsHistory(QStringLiteral("PADARIA123"))));
    }
};

QTEST_MAIN(TestHistoryFilter)
#include "tst_HistoryFilter.moc"
