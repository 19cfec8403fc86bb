#pragma once

#include <QWidget>

// The card every dialog shows: the page background colour, corners rounded with radius 20
// and the deep shadow of a dialog. Its size hint respects its own minimum and maximum sizes, so a card
// with a wrapping text grows to its maximum width and then wraps.
class DialogCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double radius = 20;

    explicit DialogCard(QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
