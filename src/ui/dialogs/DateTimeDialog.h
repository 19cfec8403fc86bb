#pragma once

#include <QDateTime>

#include <functional>
#include <optional>

// A calendar for picking one day (1 January 1970 to 1 January fifty years on; Brazilian
// Portuguese names; nothing picked at first). "Ok" closes the dialog, then calls
// `onSelected` with the picked day at 00:00 local time, or with nothing when no day was
// picked. "Cancelar", a click outside and Esc close it without calling `onSelected`. The
// calendar has the keyboard focus when it opens: the arrows move its cursor, Enter picks.
void dateTimeDialog(std::function<void(std::optional<QDateTime>)> onSelected);
