#include "format/DateTimeUtils.h"

#include "model/DataError.h"

#include <QLocale>

namespace {

void requireValid(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        throw DataError(QStringLiteral("data inválida"));
}

} // namespace

QString DateTimeUtils::dateTimeInFull(const QDateTime &dateTime)
{
    requireValid(dateTime);
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    const QDate date = dateTime.date();
    // Qt's "yyyy" pads the year to four digits; the long date shows it as it is.
    return portuguese.toString(date, QStringLiteral("dddd, d 'de' MMMM 'de' ")) + QString::number(date.year()) +
           QStringLiteral(" - ") + dateTime.time().toString(QStringLiteral("HH:mm"));
}

QString DateTimeUtils::toDate(const QDateTime &dateTime)
{
    requireValid(dateTime);
    const QDate date = dateTime.date();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 3, 10, QLatin1Char('0'));
}
