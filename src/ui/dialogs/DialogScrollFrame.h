#pragma once

#include <QScrollArea>

// Holds a dialog card so the dialog scrolls as a whole when it is taller than the window.
// Its size hint is the card's own (a plain scroll area caps its hint at a few hundred
// pixels), so the overlay gives it the card's size, or the window's height when lower.
class DialogScrollFrame : public QScrollArea {
    Q_OBJECT
public:
    explicit DialogScrollFrame(QWidget *card, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
