#pragma once

#include "model/TransactionRecord.h"
#include "server/HttpAnswer.h"
#include "server/RawReply.h"

#include <memory>
#include <optional>

// The "get-point-of-sale" answer, read straight from the received bytes: the point of sale's
// fields as ServerCall::decode would give them, and its "transactions" as compact records.
struct PointOfSaleAnswer {
    // As ServerCall::decode(raw) gives it, except that in an object body of a 200 answer
    // "transactions" holds, when it is a list, an empty list: the charges are in `items`.
    std::optional<HttpAnswer> answer;
    // The charges of that list, in the server's order, when they were asked for.
    std::shared_ptr<const TransactionList> items;
    // The history cannot be held on this computer (its list needs more memory than there is).
    bool tooLarge = false;
};

// Reads `raw`. With `withItems` false the charges are only checked, not kept (sign-in).
// The bytes of a JSON object are read with simdjson where it can: an answer it refuses is
// read again as QJsonDocument reads it, so that any answer gives exactly that reading.
// Never throws.
PointOfSaleAnswer readPointOfSale(RawReply raw, bool withItems);

// The JSON object in `bytes` cut before the value of its own key "transactions", which
// becomes null: the point of sale's fields without its history, for sign-in. None when the
// bytes end first or the key is not there.
std::optional<QByteArray> fieldsWithoutTransactions(QByteArrayView bytes);
