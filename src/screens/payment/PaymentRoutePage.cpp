/*
 * Copies the payment into a shared object that the view works on, apart from the caller's own, and
 * stacks the window bar over the view, which alone stretches to take the height left over.
 */
#include "screens/payment/PaymentRoutePage.h"

#include "navigation/Navigator.h"

#include "screens/payment/PaymentPage.h"
#include "ui/theme/PageBackground.h"
#include "ui/window/WindowsBar.h"

#include <QVBoxLayout>

PaymentRoutePage::PaymentRoutePage(const Payment &payment, QWidget *parent, Navigator *navigator)
    : QWidget(parent)
    , m_view(new PaymentPage(std::make_shared<Payment>(payment), {}, nullptr, navigator))
{
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("paymentRoutePage"));
    fillWithPageBackground(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowsBar(this));
    column->addWidget(m_view, 1);
}
