/*
 * The stretch takes the height left below the title bar and so holds the bar at the top edge; the
 * caller supplies the object name.
 */
#include "app/PendingPage.h"

#include "ui/theme/MyThemes.h"
#include "ui/theme/PageBackground.h"
#include "ui/window/WindowsBar.h"

#include <QVBoxLayout>

PendingPage::PendingPage(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    fillWithPageBackground(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new WindowsBar(this));
    column->addStretch(1);
}
