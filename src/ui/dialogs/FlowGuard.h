#pragma once

#include <QCoroTask>

#include <functional>

// Runs a flow without waiting for it. If it throws, the loading dialogs it left open (the
// navigation layer's overlays opened since it started) are closed and the operator sees
// "Algo deu errado!" instead of the application ending or waiting for ever.
//
// A task has already run up to its first suspension when it is handed over, so this form
// counts as the flow's the overlays opened while the current event was being handled.
void runGuarded(QCoro::Task<> flow);
// The exact form: the flow is started here, after the open overlays were noted.
void runGuarded(std::function<QCoro::Task<>()> makeFlow);

class DialogOverlay;
// Notes the turn of the event loop in which a navigation overlay was opened (loadingAlert
// calls it), so runGuarded(task) can tell the flow's own overlays from older ones.
void markOverlayOpened(DialogOverlay *overlay);

// Runs a plain action (a button's) with the same protection.
void guardedCall(const std::function<void()> &action);
