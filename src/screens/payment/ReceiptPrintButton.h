#pragma once

#include "model/Payment.h"

#include <QPointer>

#include "ui/widgets/IconButton.h"

#include <memory>

// The printer icon of the payment view's title bar. Shown only while the payment has no
// status (a new charge until it is found paid) and there is a charge to print: never once
// its creation was refused (withdraw()). Call refresh() after the status changes.
// A press prints the charge (buildPaymentReceipt): its QR code, link and the value as shown
// in `valueLabelArea`.
class ReceiptPrintButton : public IconButton {
    Q_OBJECT
public:
    ReceiptPrintButton(QWidget *valueLabelArea, std::shared_ptr<Payment> payment, QWidget *parent = nullptr);

    void setValueLabelArea(QWidget *area) { m_valueLabelArea = area; }
    void refresh();
    // The charge was never created: nothing is offered for printing from now on.
    void withdraw();

private:
    QPointer<QWidget> m_valueLabelArea;
    std::shared_ptr<Payment> m_payment;
    bool m_withdrawn = false;
};
