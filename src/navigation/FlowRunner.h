#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

// Starts a flow without waiting for it. Anything the flow throws is handed to `onError`
// on the interface thread instead of escaping to the event loop.
void runDetached(QCoro::Task<> flow, std::function<void(std::exception_ptr)> onError);
