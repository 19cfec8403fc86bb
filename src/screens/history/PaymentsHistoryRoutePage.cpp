#include "screens/history/PaymentsHistoryRoutePage.h"

#include "screens/history/PaymentsHistoryPage.h"
#include "ui/components/WindowsBar.h"
#include "ui/theme/PageBackground.h"

#include <QVBoxLayout>

PaymentsHistoryRoutePage::PaymentsHistoryRoutePage(QWidget *parent)
    : QWidget(parent)
    , m_history(new PaymentsHistoryPage)
{
    setObjectName(QStringLiteral("paymentsHistoryRoutePage"));
    fillWithPageBackground(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowsBar(this));
    column->addWidget(m_history, 1);
}
