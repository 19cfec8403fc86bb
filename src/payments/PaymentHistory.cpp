#include "payments/PaymentHistory.h"

#include "base/DataError.h"
#include "payments/FilterController.h"
#include "platform/ServiceRegistry.h"
#include "server/UserApi.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>

#include <limits>
#include <utility>

FilterController &FilterController::instance()
{
    return singleton().get<FilterController>();
}

void FilterController::cleanFilters()
{
    FilterController &filter = instance();
    filter.minimumValue.reset();
    filter.maximumValue.reset();
    filter.initialDate.reset();
    filter.finalDate.reset();
    filter.recentFirst = true;
}

bool FilterController::changeOrder(bool recentFirst)
{
    instance().recentFirst = recentFirst;
    return recentFirst;
}

QCoro::Task<ResultMap> implementGetPaymentsHistory(QString accessCode)
{
    RequestParameters parameters;
    parameters.append({QStringLiteral("access_code"), accessCode});
    ResultMap result = co_await implementGetPointOfSaleHistory(std::move(parameters));
    if (!result.success())
        co_return result;
    const QJsonValue record = result.data();
    if (!record.isObject())
        throw DataError(QStringLiteral("o ponto de venda não veio como objeto"));
    const QJsonValue transactions = record.toObject().value(QStringLiteral("transactions"));
    if (!transactions.isUndefined() && !transactions.isNull() && !transactions.isArray())
        throw DataError(QStringLiteral("\"transactions\" deveria ser uma lista"));
    result.insert(QStringLiteral("data"), transactions);
    co_return result;
}

qint64 lastInstantOfDay(const QDateTime &day)
{
    // The next day's first instant in the day's own zone, which is not always 00:00 nor
    // 24 hours later: a clock that jumps makes a day of 23 or 25 hours, or one without a
    // midnight.
    const QDate next = day.date().addDays(1);
    QDateTime nextStart;
    switch (day.timeSpec()) {
    case Qt::TimeZone:
        nextStart = next.startOfDay(day.timeZone());
        break;
    case Qt::OffsetFromUTC:
        nextStart = next.startOfDay(Qt::OffsetFromUTC, day.offsetFromUtc());
        break;
    default:
        nextStart = next.startOfDay(day.timeSpec());
        break;
    }
    return nextStart.toMSecsSinceEpoch() - 1;
}

TransactionList transactionsOf(const ResultMap &history)
{
    return history.transactions();
}

double transactionPrice(const TransactionItem &item)
{
    return item.price();
}

TransactionList &implementGetFilteredPaymentsForValue(std::optional<double> upper, std::optional<double> lower,
                                                      TransactionList &list)
{
    if (upper && lower && *lower > *upper)
        std::swap(upper, lower);
    FilterController &filter = FilterController::instance();
    filter.minimumValue = lower;
    filter.maximumValue = upper;
    if (!lower && !upper)
        return list;
    list.removeIf([&](const TransactionItem &item) {
        const double price = transactionPrice(item);
        // Comparisons with NaN are false: such an item is removed by neither bound.
        return (lower && price < *lower) || (upper && price > *upper);
    });
    return list;
}

TransactionList &implementGetFilteredPaymentsForDate(std::optional<QDateTime> end, std::optional<QDateTime> start,
                                                     TransactionList &list)
{
    if (end && start && *start > *end)
        std::swap(end, start);
    FilterController &filter = FilterController::instance();
    filter.initialDate = start;
    filter.finalDate = end;
    if (!start && !end)
        return list;
    // Instants as milliseconds since the epoch: zones no longer matter. The final day counts
    // whole: up to the instant before the next day starts.
    const qint64 from = start ? start->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 to = end ? lastInstantOfDay(*end) : std::numeric_limits<qint64>::max();
    // Each record's instant was read once, with the list; an unreadable one is kept.
    list.removeIf([&](const TransactionItem &item) {
        const std::optional<qint64> instant = item.createdAtMsecs();
        return instant && (*instant < from || *instant > to);
    });
    return list;
}
