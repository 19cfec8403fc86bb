#include "format/DateTimeUtils.h"

#include "base/DataError.h"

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
    // The names are the Portuguese (Brazil) locale's; the numbers are written as they are (the
    // locale's "yyyy" would pad a year to four digits).
    static const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    const QDate date = dateTime.date();
    QString text;
    text.reserve(48);
    text += portuguese.dayName(date.dayOfWeek());
    text += u", ";
    text += QString::number(date.day());
    text += u" de ";
    text += portuguese.monthName(date.month());
    text += u" de ";
    text += QString::number(date.year());
    text += u" - ";
    // "HH:mm" digit by digit: QTime::toString reads its pattern at every call, which took a
    // 20-page statement from 1.9 to 2.1 times its floor in tarvo-bench-statement (goal: 2).
    const QTime time = dateTime.time();
    const int hour = time.hour();
    const int minute = time.minute();
    const QChar hourMinute[] = {QChar(u'0' + hour / 10), QChar(u'0' + hour % 10), QChar(u':'),
                                QChar(u'0' + minute / 10), QChar(u'0' + minute % 10)};
    text.append(hourMinute, 5);
    return text;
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
