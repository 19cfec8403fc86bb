#pragma once

// What the operator sees in the dialogs over a Navigator, and the "Ok" that closes an alert,
// found by the object names the dialogs give their parts.
#include "Find.h"

#include "navigation/DialogOverlay.h"
#include "navigation/Navigator.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QTest>

// The object name of the top dialog's card ("alertDialog", "loadingDialog", …); empty
// when no dialog is open.
inline QString topCardName(const Navigator &nav)
{
    const DialogOverlay *top = nav.topDialog();
    return top && top->card() ? top->card()->objectName() : QString();
}

// The text of the label called `name` in `dialog`; empty if there is no such label.
inline QString dialogText(const DialogOverlay *dialog, const char *name)
{
    const auto *label = find<ShrinkLabel>(dialog, name);
    return label ? label->text() : QString();
}

inline QString dialogText(const Navigator &nav, const char *name)
{
    return dialogText(nav.topDialog(), name);
}

inline QString alertTitle(const DialogOverlay *dialog)
{
    return dialogText(dialog, "alertTitle");
}

// The title of the alert on top; empty when the top dialog is no alert.
inline QString alertTitle(const Navigator &nav)
{
    return alertTitle(nav.topDialog());
}

// Clicks the "Ok" of the alert `dialog`; false when it has none.
inline bool pressOk(DialogOverlay *dialog)
{
    auto *ok = find<QWidget>(dialog, "alertOkButton");
    if (!ok)
        return false;
    QTest::mouseClick(ok, Qt::LeftButton);
    return true;
}

inline bool pressOk(const Navigator &nav)
{
    return pressOk(nav.topDialog());
}
