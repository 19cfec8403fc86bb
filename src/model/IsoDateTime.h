#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// ISO 8601 date-times as the payment server writes them.
class IsoDateTime {
public:
    // Accepts a date alone ("2023-05-04") or a date and a time separated by "T" or a space
    // ("2023-05-04 13:20", "2023-05-04T13:20:00.000000Z"), with seconds and a fraction of
    // any length optional (kept to the millisecond). A trailing "Z" or a numeric offset
    // ("+03:00", "-0300", "+03") gives a UTC date-time; without a zone the time is local.
    // Compact forms ("20230504T132000") are accepted too. Throws DataError otherwise.
    static QDateTime parse(const QString &text);
};

// The instants of many such texts, as parse(text).toMSecsSinceEpoch() gives them, for filters
// over long histories. A local wall time needs the zone's offset, which the C library looks up
// (checking the zone file each time); here it is asked once per local day, and the day's
// start is reused for every time in it, except on a day on which the offset changes.
class IsoInstants {
public:
    // Milliseconds since the epoch; throws DataError for a text parse() refuses.
    qint64 msecsSinceEpoch(const QString &text);

private:
    // The instant at which each local day (by Julian day) begins, when the whole day has one
    // offset; empty when it does not.
    QHash<qint64, std::optional<qint64>> m_localDays;
};
