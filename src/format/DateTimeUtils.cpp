#include "format/DateTimeUtils.h"

#include "base/DataError.h"

#include <charconv>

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
    // The Brazilian names, as the Portuguese (Brazil) locale writes them. Put together by hand:
    // a statement writes hundreds of these, and the locale's pattern formatting was a tenth
    // of its time.
    static const char16_t *const weekdays[] = {u"segunda-feira", u"terça-feira", u"quarta-feira", u"quinta-feira",
                                               u"sexta-feira",   u"sábado",      u"domingo"};
    static const char16_t *const months[] = {u"janeiro", u"fevereiro", u"março",    u"abril",
                                             u"maio",    u"junho",     u"julho",    u"agosto",
                                             u"setembro", u"outubro",  u"novembro", u"dezembro"};
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    QString text;
    text.reserve(48);
    // Numbers as they are (the locale's "yyyy" would pad the year to four digits).
    const auto number = [&text](int n) {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        text += QLatin1StringView(digits, end - digits);
    };
    const auto twoDigits = [&text](int n) {
        text += QChar(u'0' + n / 10);
        text += QChar(u'0' + n % 10);
    };
    text += QStringView(weekdays[date.dayOfWeek() - 1]);
    text += u", ";
    number(day);
    text += u" de ";
    text += QStringView(months[month - 1]);
    text += u" de ";
    number(year);
    text += u" - ";
    twoDigits(time.hour());
    text += u':';
    twoDigits(time.minute());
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
