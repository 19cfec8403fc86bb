#pragma once

#include <QWidget>

class IconLabel;
class ShrinkLabel;

// A charge found unpaid: a red cancel icon 40 % of the window's height high over
// "Pagamento\nnão realizado!".
class PaymentNotMade : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb iconColor = 0xFFE94057;

    explicit PaymentNotMade(QWidget *parent = nullptr);

    [[nodiscard]] ShrinkLabel *text() const { return m_text; }

protected:
    // The outcome is said as soon as it appears, before the focus moves.
    void showEvent(QShowEvent *event) override;

private:
    bool m_announced = false;
    void resizeParts();

    IconLabel *m_icon;
    ShrinkLabel *m_text;
};
