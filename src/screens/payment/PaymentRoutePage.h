#pragma once

#include "model/Payment.h"

#include <QWidget>

class Navigator;
class PaymentPage;

// The "/payment-page" route: the window's title bar over the payment view of the payment
// the route was opened with. The view has no back action of its own, so its back arrow
// and the "OK" of a paid charge close the route.
class PaymentRoutePage : public QWidget {
    Q_OBJECT
public:
    explicit PaymentRoutePage(const Payment &payment, QWidget *parent = nullptr, Navigator *navigator = nullptr);

    [[nodiscard]] PaymentPage *paymentView() const { return m_view; }

private:
    PaymentPage *m_view;
};
