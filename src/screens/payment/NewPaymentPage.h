#pragma once

#include "model/Payment.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class Navigator;
class ButtonBase;
class IconLabel;
class PaymentPage;

// The "Pagamentos" page of the home screen. While its payment has no value it shows the
// start view, one large "Novo\npagamento" button that opens the "Novo pagamento" form
// dialog; once a value is confirmed it shows the payment view for it, whose back action
// (and the "OK" of a paid charge) starts over with a new, empty payment.
//
// The start view takes the keyboard: a digit opens the form with that digit typed, Enter
// opens it empty, so a cashier charges without the mouse.
class NewPaymentPage : public QWidget {
    Q_OBJECT
public:
    explicit NewPaymentPage(QWidget *parent = nullptr, Navigator *navigator = nullptr);

    [[nodiscard]] const std::shared_ptr<Payment> &payment() const { return m_payment; }
    // The start view's button; null while the payment view is shown.
    [[nodiscard]] ButtonBase *newPaymentButton() const;
    // The payment view; null while the start view is shown.
    [[nodiscard]] PaymentPage *paymentView() const;

    // Opens "Novo pagamento" with `digits` already typed in the value field.
    void openForm(const QString &digits = {});

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *startView();
    void resizeButton();

    std::shared_ptr<Payment> m_payment;
    QPointer<QWidget> m_view;
    QPointer<ButtonBase> m_button;
    QPointer<IconLabel> m_icon;
    QPointer<PaymentPage> m_paymentView;
};
