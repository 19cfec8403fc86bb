/*
 * Swaps a single child view between the history list and one opened payment. m_openedPayment is
 * the state that decides: the callbacks change it and then have rebuild() replace the view.
 */
#include "screens/history/PaymentHistoryPage.h"

#include "navigation/Navigator.h"

#include "screens/history/PaymentsHistoryPage.h"
#include "screens/payment/PaymentPage.h"

#include <QVBoxLayout>

namespace {
Payment nothingOpen()
{
    Payment payment;
    // An empty value is what rebuild() takes to mean that no payment is open.
    payment.value = QString();
    return payment;
}
} // namespace

PaymentHistoryPage::PaymentHistoryPage(QWidget *parent, Navigator *navigator)
    : QWidget(parent)
    , m_openedPayment(nothingOpen())
{
    // Has to precede rebuild(), which looks the navigator up from this widget.
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("paymentHistoryPage"));
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    rebuild();
}

PaymentsHistoryPage *PaymentHistoryPage::history() const
{
    return m_history;
}

PaymentPage *PaymentHistoryPage::paymentView() const
{
    return m_paymentView;
}

void PaymentHistoryPage::rebuild()
{
    if (m_view) {
        // Hidden at once but deleted later, because the payment view's own callback can be what is
        // running rebuild().
        m_view->hide();
        m_view->deleteLater();
    }
    // The old view still exists until its deferred deletion, so these pointers would not clear
    // themselves yet.
    m_history = nullptr;
    m_paymentView = nullptr;
    if (!m_openedPayment.value.value_or(QString()).isEmpty()) {
        m_paymentView = new PaymentPage(
            std::make_shared<Payment>(m_openedPayment),
            [this] {
                m_openedPayment = nothingOpen();
                rebuild();
            },
            nullptr, Navigator::of(this));
        m_view = m_paymentView;
    } else {
        m_history = new PaymentsHistoryPage(
            [this](const Payment &payment) {
                // Copied right away, as the reference need not outlive this call; the view itself
                // changes when the queued call runs.
                m_openedPayment = payment;
                // Not while the list that reported the click is still handling it.
                QMetaObject::invokeMethod(
                    this, [this] { rebuild(); }, Qt::QueuedConnection);
            },
            nullptr, Navigator::of(this));
        m_view = m_history;
    }
    layout()->addWidget(m_view);
}
