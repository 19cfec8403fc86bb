#pragma once

#include "server/QueryString.h"
#include "server/ResultMap.h"

#include <QCoroTask>

// GET "get-point-of-sale" with the caller's parameters ("access_code"). Success carries
// the point of sale's record in "data"; its charges are checked but not kept (their list
// stays in the record as an empty list). An answer too large to hold gives the fields that
// come before the charges, so that sign-in still works.
QCoro::Task<ResultMap> implementAuthToLogin(RequestParameters parameters);

// The same request for the history: success carries the record in "data", whose
// "transactions", when a list, is an empty one, the charges being in transactions(). An
// answer larger than allowed or than this computer can hold fails with
// historyTooLargeMessage.
QCoro::Task<ResultMap> implementGetPointOfSaleHistory(RequestParameters parameters);

extern const QString historyTooLargeMessage;
