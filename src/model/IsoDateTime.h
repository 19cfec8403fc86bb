#pragma once

#include <QDateTime>
#include <QString>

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
