#pragma once

#include <QCoroTask>

#include <functional>

// Runs a flow without waiting for it. If it throws, the operator sees "Algo deu errado!"
// instead of the application ending or waiting for ever; the flow's own waiting dialogs
// were closed by their handles (LoadingDialog) as the flow unwound, and nobody else's is
// touched.
void runGuarded(QCoro::Task<> flow);
// The same, for a flow made here: a throw while making it is caught too.
void runGuarded(std::function<QCoro::Task<>()> makeFlow);

// Runs a plain action (a button's, a field's, a menu item's, the back arrow's) with the
// same protection.
void guardedCall(const std::function<void()> &action);
