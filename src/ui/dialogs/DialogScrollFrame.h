#pragma once

#include "ui/dialogs/FittingScrollArea.h"

// Holds a dialog card so the dialog scrolls as a whole when it is taller than the window:
// the overlay gives it the card's size, or the window's height when lower. The frame casts
// the card's shadow.
class DialogScrollFrame : public FittingScrollArea {
    Q_OBJECT
public:
    explicit DialogScrollFrame(QWidget *card, QWidget *parent = nullptr);
};
