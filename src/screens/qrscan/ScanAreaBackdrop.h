#pragma once

#include "platform/CameraView.h"

#include <QWidget>

// What the scan screen shows in place of the live picture when there is no camera view at
// all: black under the scan-area overlay.
class ScanAreaBackdrop final : public QWidget {
    Q_OBJECT
public:
    ScanAreaBackdrop(ScanAreaOverlay overlay, double margin, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScanAreaOverlay m_overlay;
    double m_margin;
};
