/*
 * Stacks the window's bar and the history in one column without gaps, over the page background.
 */
#include "screens/history/PaymentsHistoryRoutePage.h"

#include "navigation/Navigator.h"

#include "screens/history/PaymentsHistoryPage.h"
#include "ui/theme/PageBackground.h"
#include "ui/window/WindowsBar.h"

#include <QVBoxLayout>

PaymentsHistoryRoutePage::PaymentsHistoryRoutePage(QWidget *parent, Navigator *navigator)
    : QWidget(parent)
    , m_history(new PaymentsHistoryPage({}, nullptr, navigator))
{
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("paymentsHistoryRoutePage"));
    fillWithPageBackground(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowsBar(this));
    // The history was created without a parent; adding it here makes this page its owner. The
    // stretch gives it the height the bar leaves.
    column->addWidget(m_history, 1);
}
