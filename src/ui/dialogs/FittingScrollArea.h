#pragma once

#include <QScrollArea>

// A see-through scroll area that asks for its content's own size (a plain scroll area caps
// its hint at a few hundred pixels) and scrolls only when it is given less height, with a
// slim bar over the right edge. It takes no keyboard focus itself.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FittingScrollArea(QWidget *content, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
