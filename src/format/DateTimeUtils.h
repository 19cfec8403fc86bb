#pragma once

#include <QDateTime>
#include <QString>

// Dates in Brazilian Portuguese, whatever the locale of the process. The date-time's own
// fields are written: there is no conversion between time zones.
class DateTimeUtils {
public:
    // "sexta-feira, 13 de dezembro de 2024 - 14:05". Throws DataError for an invalid date-time.
    static QString dateTimeInFull(const QDateTime &dateTime);
    // "05/03/2025": two-digit day and month, the year in at least three digits. Throws
    // DataError for an invalid date-time.
    static QString toDate(const QDateTime &dateTime);
};
