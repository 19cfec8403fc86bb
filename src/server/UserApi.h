#pragma once

#include "server/QueryString.h"
#include "server/ResultMap.h"

#include <QCoroTask>

// GET "get-point-of-sale" with the caller's parameters ("access_code"). Success carries
// the decoded body in "data".
QCoro::Task<ResultMap> implementAuthToLogin(RequestParameters parameters);
