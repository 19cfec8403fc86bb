#pragma once

#include "model/TransactionRecord.h"

#include <QByteArray>
#include <QJsonObject>

#include <memory>

// The point of sale's answer read with simdjson On-Demand, built for any processor of its
// architecture. Its header brings no simdjson code into other files.
namespace PointOfSaleFastRead {

// Bytes past the end of the text that the reader may look at: the buffer's capacity holds them.
inline constexpr qsizetype padding = 64;

enum class Outcome {
    Read,
    Refused,       // QJsonDocument's reading decides
    MalformedUtf8, // read again once its bytes are made text
    TooLarge,      // more than this computer's memory can hold
};

struct Result {
    Outcome outcome = Outcome::Refused;
    // When read: the record's fields, "transactions" (when a list) as an empty list.
    QJsonObject record;
    // When read with the charges: that list's charges, in order.
    std::shared_ptr<TransactionList> items;
};

// Reads the JSON object in `bytes`, whose capacity leaves `padding` bytes past its end.
Result read(const QByteArray &bytes, bool withItems);

} // namespace PointOfSaleFastRead
