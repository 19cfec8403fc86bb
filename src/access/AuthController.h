#pragma once

#include <QCoroTask>

// Automatic sign-in with the remembered access code: true when it signed the point of sale
// in and filled the shared User.
QCoro::Task<bool> implementLoadSavedUser();
