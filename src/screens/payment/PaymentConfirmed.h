#pragma once

#include <QWidget>

#include <functional>

class ButtonBase;
class QLabel;
class QMovie;
class ShrinkLabel;

// The paid charge: the animated check in a square 40 % of the window's height (at most
// 500), "Pagamento confirmado!", "OK" and, under it when there is `onPrint`, "Imprimir
// comprovante" (the customer's receipt). "OK" runs `onOk`; without one it goes back once
// (closing a pushed route). "OK" comes first in the tab order.
class PaymentConfirmed : public QWidget {
    Q_OBJECT
public:
    static constexpr double checkFraction = 0.40;
    static constexpr double textFraction = 0.035;

    explicit PaymentConfirmed(std::function<void()> onOk = {}, std::function<void()> onPrint = {},
                              QWidget *parent = nullptr);

    [[nodiscard]] ButtonBase *okButton() const { return m_ok; }
    // "Imprimir comprovante"; null without `onPrint`.
    [[nodiscard]] ButtonBase *printButton() const { return m_print; }
    [[nodiscard]] QLabel *checkImage() const { return m_check; }

protected:
    // The outcome is said as soon as it appears, before the focus moves.
    void showEvent(QShowEvent *event) override;

private:
    bool m_announced = false;
    void resizeParts();

    QMovie *m_movie;
    QLabel *m_check;
    ShrinkLabel *m_text;
    ButtonBase *m_ok;
    ButtonBase *m_print = nullptr;
};
