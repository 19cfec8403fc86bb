#include "model/IsoDateTime.h"

#include "model/DataError.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

[[noreturn]] void notADateTime(const QString &text)
{
    throw DataError(QStringLiteral("\"%1\" não é uma data e hora").arg(text));
}

int number(const QRegularExpressionMatch &match, const QString &name, int fallback = 0)
{
    const QString captured = match.captured(name);
    return captured.isEmpty() ? fallback : captured.toInt();
}

} // namespace

QDateTime IsoDateTime::parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?<year>\d{4})(?<dsep>-?)(?<month>\d{2})\k<dsep>(?<day>\d{2}))"
        R"((?:[Tt ](?<hour>\d{2})(?:(?<tsep>:?)(?<minute>\d{2})(?:\k<tsep>(?<second>\d{2})(?:[.,](?<fraction>\d+))?)?)?)"
        R"(\s*(?:(?<utc>[Zz])|(?<sign>[+-])(?<offh>\d{2})(?::?(?<offm>\d{2}))?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        notADateTime(text);

    const QDate date(number(match, QStringLiteral("year")), number(match, QStringLiteral("month")),
                     number(match, QStringLiteral("day")));
    int millisecond = 0;
    const QString fraction = match.captured(QStringLiteral("fraction"));
    if (!fraction.isEmpty())
        millisecond = (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(number(match, QStringLiteral("hour")), number(match, QStringLiteral("minute")),
                     number(match, QStringLiteral("second")), millisecond);
    if (!date.isValid() || !time.isValid())
        notADateTime(text);

    const bool hasZone =
        !match.captured(QStringLiteral("utc")).isEmpty() || !match.captured(QStringLiteral("sign")).isEmpty();
    if (!hasZone)
        return QDateTime(date, time, Qt::LocalTime);

    int offsetSeconds = 0;
    if (!match.captured(QStringLiteral("sign")).isEmpty()) {
        const int hours = number(match, QStringLiteral("offh"));
        const int minutes = number(match, QStringLiteral("offm"));
        if (hours > 23 || minutes > 59)
            notADateTime(text);
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (match.captured(QStringLiteral("sign")) == QLatin1String("-"))
            offsetSeconds = -offsetSeconds;
    }
    // The instant of the written wall time at that offset, expressed in UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}
