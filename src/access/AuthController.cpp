#include "access/AuthController.h"

QCoro::Task<bool> implementLoadSavedUser()
{
    // Nothing is remembered yet: the encrypted access-code store is not wired in.
    co_return false;
}
