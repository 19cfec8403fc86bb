#pragma once

#include "model/TransactionRecord.h"
#include "server/ResultMap.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

// One element of the point of sale's "transactions" list, held as a compact record that
// reads as the server's object reads.
using TransactionItem = TransactionRecord;

// The point of sale's charges: the sign-in request for `accessCode`, whose successful
// result carries in "data" the record's "transactions" list (null when the record has
// none). A failure passes through unchanged. Throws DataError when a successful answer is
// not a record or its "transactions" is not a list.
QCoro::Task<ResultMap> implementGetPaymentsHistory(QString accessCode);
inline QCoro::Task<ResultMap> getPaymentsHistory(QString accessCode)
{
    return implementGetPaymentsHistory(std::move(accessCode));
}

// The items of a history result's "data" list (none for null). An element that is not an
// object becomes an empty item, which the screens draw as an empty row.
TransactionList transactionsOf(const ResultMap &history);

// Keeps the items whose price lies between the bounds, both included, each bound applying
// only when given; bounds given in reverse are swapped. The bounds used are stored in the
// shared filter (none stores none). An item whose price is not a number (or cannot be read
// at all) is kept. Shortens `list` in place and returns it.
TransactionList &implementGetFilteredPaymentsForValue(std::optional<double> upper, std::optional<double> lower,
                                                      TransactionList &list);
inline TransactionList &getFilteredPaymentsForValue(std::optional<double> upper, std::optional<double> lower,
                                                    TransactionList &list)
{
    return implementGetFilteredPaymentsForValue(upper, lower, list);
}

// Keeps the items created from `start` through the whole day of `end`: up to the last
// instant before the next day begins in `end`'s zone (time zones are taken into account).
// Dates given in reverse are swapped and the bounds used are stored in the shared filter as
// given. An item whose "created_at" cannot be read is kept. Shortens `list` in place and
// returns it.
TransactionList &implementGetFilteredPaymentsForDate(std::optional<QDateTime> end, std::optional<QDateTime> start,
                                                     TransactionList &list);
inline TransactionList &getFilteredPaymentsForDate(std::optional<QDateTime> end, std::optional<QDateTime> start,
                                                   TransactionList &list)
{
    return implementGetFilteredPaymentsForDate(std::move(end), std::move(start), list);
}

// The last millisecond of `day`'s date in its own zone: the instant before the next day's
// first one, however long the day is.
qint64 lastInstantOfDay(const QDateTime &day);

// An item's price as the value filter reads it: its text form parsed as a number; NaN
// when it cannot be read.
double transactionPrice(const TransactionItem &item);
