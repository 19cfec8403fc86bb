#pragma once

#include "model/Payment.h"

#include <QPointer>
#include <QWidget>

class Navigator;
class PaymentPage;
class PaymentsHistoryPage;

// The "Histórico de pagamentos" page of the home screen: the history, or, once a charge is
// opened from it, the payment view of that charge in its place; the view's back action
// (and the "OK" of a paid charge) brings a new history back, fetched anew.
class PaymentHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit PaymentHistoryPage(QWidget *parent = nullptr, Navigator *navigator = nullptr);

    [[nodiscard]] const Payment &openedPayment() const { return m_openedPayment; }
    // Null while a charge is open.
    [[nodiscard]] PaymentsHistoryPage *history() const;
    // Null while the history is shown.
    [[nodiscard]] PaymentPage *paymentView() const;

private:
    void rebuild();

    Payment m_openedPayment;
    QPointer<QWidget> m_view;
    QPointer<PaymentsHistoryPage> m_history;
    QPointer<PaymentPage> m_paymentView;
};
