/*
 * Prints a payment that it shares with its holder, so refresh() sees the current status and a
 * press the current data. withdraw() is final: nothing clears its flag, and both refresh() and the
 * click handler check it.
 */
#include "screens/payment/ReceiptPrintButton.h"

#include "payments/ReceiptController.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"

ReceiptPrintButton::ReceiptPrintButton(QWidget *valueLabelArea, std::shared_ptr<Payment> payment, QWidget *parent)
    : IconButton(MaterialIcons::print, 26, MyThemes::of().primaryBackground(), 8, parent)
    , m_valueLabelArea(valueLabelArea)
    , m_payment(std::move(payment))
{
    setObjectName(QStringLiteral("receiptPrintButton"));
    setAccessibleName(QStringLiteral("Imprimir comprovante"));
    setToolTip(QStringLiteral("Imprimir comprovante"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_payment || m_withdrawn)
            return;
        // The charge as it stands at the tap.
        QPointer<QWidget> area = m_valueLabelArea;
        // Copied by value, with the area as a QPointer, so the receipt's work relies neither on
        // this button staying alive nor on the shared payment staying unchanged.
        Payment payment = *m_payment;
        runGuarded([area, payment] { return buildPaymentReceipt(area, payment); });
    });
    refresh();
}

void ReceiptPrintButton::refresh()
{
    // Never shown as a window of its own while it has no parent yet.
    if (!m_payment || m_payment->status || m_withdrawn)
        hide();
    else if (parentWidget())
        show();
}

void ReceiptPrintButton::withdraw()
{
    m_withdrawn = true;
    hide();
}
