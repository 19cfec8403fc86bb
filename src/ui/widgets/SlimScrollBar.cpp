/*
 * Restyles the area's vertical bar and leaves the horizontal one alone. The single arg call fills
 * every %1, so top and bottom margins match; setting another sheet on this bar would replace the
 * whole look.
 */
#include "ui/widgets/SlimScrollBar.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

void useSlimScrollBar(QAbstractScrollArea *area, int endMargin)
{
    area->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: %1px 2px %1px 0; }"
                       "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 90); border-radius: 3px;"
                       " min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(endMargin));
}
