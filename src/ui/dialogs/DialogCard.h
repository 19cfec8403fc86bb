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

    // How assistive technology sees the card: a dialog, or an alert that interrupts; named by
    // its title and described by its text. Either is announced when the card is shown.
    enum class Kind { Dialog, Alert };
    void describe(Kind kind, const QString &title, const QString &text = {});

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Kind m_kind = Kind::Dialog;
    bool m_announced = false;
};
