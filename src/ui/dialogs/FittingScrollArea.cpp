/*
 * Makes a scroll area measure like the widget inside it, so that a layout or overlay can size it
 * as if it were that widget. The size methods ask the content, and eventFilter() turns the
 * content's layout requests into requests of the area itself, which prompts whoever holds it to
 * measure again.
 */
#include "ui/dialogs/FittingScrollArea.h"

#include "ui/widgets/SlimScrollBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

FittingScrollArea::FittingScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("FittingScrollArea { background: transparent; }"));
    // A slim bar over the right edge, clear of the card's rounded corners.
    useSlimScrollBar(this, 14);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // Has to follow setWidget(), which turns the content's background filling on.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

QSize FittingScrollArea::sizeHint() const
{
    QSize hint = widget() ? widget()->sizeHint() : QSize();
    // The bar counts only while it shows: a content hint of 300 with a bar hint of 10 gives 310.
    if (verticalScrollBar()->isVisible())
        hint.rwidth() += verticalScrollBar()->sizeHint().width();
    return hint;
}

QSize FittingScrollArea::minimumSizeHint() const
{
    // Height 0 lets the area become lower than its content and scroll; the width keeps the
    // content's minimum because there is no horizontal bar.
    return {widget() ? widget()->minimumSizeHint().width() : 0, 0};
}

bool FittingScrollArea::hasHeightForWidth() const
{
    return widget() && widget()->hasHeightForWidth();
}

int FittingScrollArea::heightForWidth(int width) const
{
    return widget() ? widget()->heightForWidth(width) : -1;
}

bool FittingScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content's size changed: whoever lays this area out hears of it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return QScrollArea::eventFilter(watched, event);
}
