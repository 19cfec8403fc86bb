#include "model/IsoDateTime.h"

#include "base/DataError.h"

#include <QTimeZone>

#include <optional>

namespace {

[[noreturn]] void notADateTime(const QString &text)
{
    throw DataError(QStringLiteral("\"%1\" não é uma data e hora").arg(text));
}

// The fields of a date-time as written, before any check of their ranges.
struct Fields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool hasZone = false;
    int offsetHours = 0, offsetMinutes = 0;
    bool negative = false;
};

// A forward reader over ASCII text; every step either consumes what it wants or nothing.
class Cursor {
public:
    explicit Cursor(QStringView text)
        : m_text(text)
    {
    }
    [[nodiscard]] bool atEnd() const { return m_at == m_text.size(); }
    [[nodiscard]] char16_t peek() const { return atEnd() ? u'\0' : m_text.at(m_at).unicode(); }
    [[nodiscard]] bool peekDigit() const { return isDigit(peek()); }
    bool take(char16_t c)
    {
        if (atEnd() || peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // Exactly `count` digits, or nothing consumed.
    std::optional<int> digits(int count)
    {
        if (m_at + count > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = m_text.at(m_at + i).unicode();
            if (!isDigit(c))
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        m_at += count;
        return value;
    }
    // One or more digits, kept to the millisecond as the leading three (padded with zeros).
    std::optional<int> fraction()
    {
        if (!peekDigit())
            return std::nullopt;
        int value = 0;
        int kept = 0;
        while (peekDigit()) {
            if (kept < 3) {
                value = value * 10 + (peek() - u'0');
                ++kept;
            }
            ++m_at;
        }
        for (; kept < 3; ++kept)
            value *= 10;
        return value;
    }
    void skipSpaces()
    {
        while (!atEnd() && isSpace(peek()))
            ++m_at;
    }

private:
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    static bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
    QStringView m_text;
    qsizetype m_at = 0;
};

// The grammar, read left to right: each optional part is taken whenever it can be, since
// the text that a skipped part leaves behind could never match what follows it. Digits and
// white space are ASCII's: any other character makes the text no date-time.
//
// Read by hand rather than with Qt's ISO reader (QDateTime::fromString, Qt::ISODateWithMs):
// a history's dates are all read when it arrives, and over 100,000 of the server's dates
// (Release build) this takes about 8 ms where Qt's reader takes about 32 ms, before the steps
// it would need for the forms it reads otherwise (compact forms, white space before the zone,
// fractions beyond the millisecond, which it rounds, 24:00, the offsets "+03:" and "+033").
// tarvo-bench-history measures both.
std::optional<Fields> readFields(QStringView text)
{
    Fields f;
    Cursor in(text);
    const auto year = in.digits(4);
    if (!year)
        return std::nullopt;
    const bool dateDashes = in.take(u'-');
    const auto month = in.digits(2);
    if (!month || (dateDashes && !in.take(u'-')))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day)
        return std::nullopt;
    f.year = *year;
    f.month = *month;
    f.day = *day;
    if (in.atEnd())
        return f;

    if (!in.take(u'T') && !in.take(u't') && !in.take(u' '))
        return std::nullopt;
    const auto hour = in.digits(2);
    if (!hour)
        return std::nullopt;
    f.hour = *hour;
    const bool timeColons = in.take(u':');
    if (const auto minute = in.digits(2)) {
        f.minute = *minute;
        if (!timeColons || in.take(u':')) {
            if (const auto second = in.digits(2)) {
                f.second = *second;
                if (in.take(u'.') || in.take(u',')) {
                    const auto fraction = in.fraction();
                    if (!fraction)
                        return std::nullopt;
                    f.millisecond = *fraction;
                }
            } else if (timeColons) {
                return std::nullopt; // a colon after the minutes with no seconds
            }
        }
    } else if (timeColons) {
        return std::nullopt; // a colon after the hour with no minutes
    }

    in.skipSpaces();
    if (in.take(u'Z') || in.take(u'z')) {
        f.hasZone = true;
    } else if (in.peek() == u'+' || in.peek() == u'-') {
        f.negative = in.take(u'-');
        if (!f.negative)
            in.take(u'+');
        const auto offsetHours = in.digits(2);
        if (!offsetHours)
            return std::nullopt;
        f.hasZone = true;
        f.offsetHours = *offsetHours;
        const bool offsetColon = in.take(u':');
        if (const auto offsetMinutes = in.digits(2))
            f.offsetMinutes = *offsetMinutes;
        else if (offsetColon)
            return std::nullopt;
    }
    if (!in.atEnd())
        return std::nullopt;
    return f;
}

// The fields of `text` with the date and time checked; throws DataError when it is no date-time.
struct Checked {
    QDate date;
    QTime time;
    std::optional<int> offsetSeconds; // none for a local wall time
};

Checked checkedFields(const QString &text)
{
    const std::optional<Fields> fields = readFields(text.trimmed());
    if (!fields)
        notADateTime(text);

    Checked checked{QDate(fields->year, fields->month, fields->day),
                    QTime(fields->hour, fields->minute, fields->second, fields->millisecond), std::nullopt};
    if (!checked.date.isValid() || !checked.time.isValid())
        notADateTime(text);
    if (!fields->hasZone)
        return checked;

    if (fields->offsetHours > 23 || fields->offsetMinutes > 59)
        notADateTime(text);
    int offsetSeconds = (fields->offsetHours * 60 + fields->offsetMinutes) * 60;
    if (fields->negative)
        offsetSeconds = -offsetSeconds;
    checked.offsetSeconds = offsetSeconds;
    return checked;
}

// The instant of the written wall time at that offset, expressed in UTC.
QDateTime atOffset(const Checked &checked)
{
    return QDateTime(checked.date, checked.time, Qt::UTC).addSecs(-*checked.offsetSeconds);
}

qint64 localDayStart(QDate date)
{
    return QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}
} // namespace

QDateTime IsoDateTime::parse(const QString &text)
{
    const Checked checked = checkedFields(text);
    if (!checked.offsetSeconds)
        return QDateTime(checked.date, checked.time, Qt::LocalTime);
    return atOffset(checked);
}

qint64 IsoInstants::msecsSinceEpoch(const QString &text)
{
    const Checked checked = checkedFields(text);
    if (checked.offsetSeconds)
        return atOffset(checked).toMSecsSinceEpoch();

    const qint64 day = checked.date.toJulianDay();
    auto known = m_localDays.constFind(day);
    if (known == m_localDays.cend()) {
        // The day has one offset when it lasts exactly 24 hours, from its start to the next
        // day's start; a day with a change (an hour skipped, repeated or shifted) is read
        // one time at a time.
        const qint64 start = localDayStart(checked.date);
        const qint64 next = localDayStart(checked.date.addDays(1));
        known = m_localDays.insert(day, next - start == 24 * 3600 * 1000 ? std::optional<qint64>(start) : std::nullopt);
    }
    if (!*known)
        return QDateTime(checked.date, checked.time, Qt::LocalTime).toMSecsSinceEpoch();
    return **known + checked.time.msecsSinceStartOfDay();
}
