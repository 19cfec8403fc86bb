#pragma once

#include "server/QueryString.h"
#include "server/ResultMap.h"

#include <QCoroTask>

// POST "pix-app" with the caller's parameters ("value", "access_code") in the query
// string and no body. Prints the endpoint's URL (never the parameters) first. Success
// carries the decoded body in "data".
QCoro::Task<ResultMap> implementPostPayment(RequestParameters parameters);

// GET "verify-transaction" with the caller's parameters ("payment_id"). Success carries
// the body's "status" in "status" (null when the body is not an object or has none).
QCoro::Task<ResultMap> implementGetPaymentVerification(RequestParameters parameters);
