#pragma once

class QAbstractButton;

// Desktop keys for a button: Return and Enter click it when it has the focus, as Space
// already does.
namespace ButtonKeys {
void clickOnEnter(QAbstractButton *button);
}
