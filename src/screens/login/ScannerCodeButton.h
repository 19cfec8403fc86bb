#pragma once

#include "ui/components/ButtonBase.h"

// "Scanear código": opens the QR scan screen on top of the current one. Where its slot is
// switched off (the login screen) it is not made at all.
class ScannerCodeButton : public ButtonBase {
    Q_OBJECT
public:
    explicit ScannerCodeButton(QWidget *parent = nullptr);
};
