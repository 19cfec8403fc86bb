#pragma once

// The four dialogs of the application, all opened over the window through the navigator.
#include "ui/dialogs/AlertMessage.h"
#include "ui/dialogs/DateTimeDialog.h"
#include "ui/dialogs/LoadingAlert.h"
#include "ui/dialogs/OpenDialog.h"
