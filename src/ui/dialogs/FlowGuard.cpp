#include "ui/dialogs/FlowGuard.h"

#include "navigation/FlowRunner.h"
#include "navigation/Navigator.h"
#include "ui/dialogs/AlertMessage.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QList>
#include <QPointer>

namespace {
const char *kOpenedAt = "tarvoOpenedInTurn";

// Turns of the event loop, counted so a dialog can tell whether it was opened while the
// event being handled now was being handled.
quint64 g_turn = 1;

quint64 currentTurn()
{
    static bool hooked = false;
    if (!hooked) {
        if (auto *dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] { ++g_turn; });
            hooked = true;
        }
    }
    return g_turn;
}

QList<QPointer<DialogOverlay>> openNavigationOverlays(bool excludeThisTurn)
{
    QList<QPointer<DialogOverlay>> open;
    Navigator *navigator = Navigator::global();
    if (!navigator)
        return open;
    const quint64 turn = currentTurn();
    for (DialogOverlay *d : navigator->dialogs()) {
        if (!d->options().navigationOverlay)
            continue;
        // An overlay without a stamp cannot be tied to the flow: it is left alone.
        const QVariant opened = d->property(kOpenedAt);
        if (excludeThisTurn && opened.isValid() && opened.toULongLong() == turn)
            continue;
        open << d;
    }
    return open;
}

void recover(const QList<QPointer<DialogOverlay>> &before)
{
    if (Navigator *navigator = Navigator::global()) {
        const QList<DialogOverlay *> now = navigator->dialogs();
        for (DialogOverlay *d : now)
            if (d->options().navigationOverlay && !before.contains(d))
                navigator->closeDialog(d);
    }
    alertMessage(QStringLiteral("Algo deu errado!"), QStringLiteral("Algo deu errado, tente novamente mais tarde!"));
}
} // namespace

void markOverlayOpened(DialogOverlay *overlay)
{
    if (overlay)
        overlay->setProperty(kOpenedAt, currentTurn());
}

void runGuarded(QCoro::Task<> flow)
{
    // Overlays seen for the first time now were opened by the flow's first steps.
    auto before = openNavigationOverlays(true);
    runDetached(std::move(flow), [before](std::exception_ptr) { recover(before); });
}

void runGuarded(std::function<QCoro::Task<>()> makeFlow)
{
    auto before = openNavigationOverlays(false);
    QCoro::Task<> flow;
    try {
        flow = makeFlow();
    } catch (...) {
        recover(before);
        return;
    }
    runDetached(std::move(flow), [before](std::exception_ptr) { recover(before); });
}

void guardedCall(const std::function<void()> &action)
{
    auto before = openNavigationOverlays(false);
    try {
        action();
    } catch (...) {
        recover(before);
    }
}
