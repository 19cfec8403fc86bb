#pragma once

#include "ui/widgets/ButtonBase.h"

// "Scanear código": opens the QR scan screen on top of the current one. The login screen
// shows it only while a camera is present.
class ScannerCodeButton : public ButtonBase {
    Q_OBJECT
public:
    explicit ScannerCodeButton(QWidget *parent = nullptr);
};
