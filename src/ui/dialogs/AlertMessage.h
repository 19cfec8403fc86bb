#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// A message with one "Ok" button at the lower right, which has the keyboard focus when the
// alert opens. A message too long for the window scrolls inside the card (also with the
// arrows and page keys), "Ok" staying in view. A click outside and Esc do nothing. "Ok"
// closes the dialog (going back), then runs `function` when given. The returned task
// completes once the dialog has closed (after `function` has run, when "Ok" closed it).
//
// The title and the message show at most shownTextLimit characters each (then "…"): a
// server that sends a whole page as its message must not freeze the window while it is
// laid out.
QCoro::Task<> alertMessage(QString title, std::optional<QString> subtitle = std::nullopt,
                           std::function<void()> function = {});

// `text` as an alert shows it.
QString alertShownText(const QString &text);
