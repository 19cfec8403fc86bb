#include "ui/dialogs/DialogScrollFrame.h"

#include "ui/components/BorderRadius.h"
#include "ui/components/ElevationShadow.h"
#include "ui/dialogs/DialogCard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

DialogScrollFrame::DialogScrollFrame(QWidget *card, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("dialogScrollFrame"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The card paints its own rounded background; the frame around it stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // A slim bar over the card's right edge, like the overlay bars of touch-era toolkits.
    setStyleSheet(QStringLiteral(
        "QScrollArea#dialogScrollFrame { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 14px 2px 14px 0; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 90); border-radius: 3px; min-height: 30px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    setWidget(card);
    card->setAutoFillBackground(false);
    card->installEventFilter(this);
    // The card inside cannot cast its shadow past the frame; the frame casts it instead.
    if (auto *inner = card->findChild<ElevationShadow *>(QString(), Qt::FindDirectChildrenOnly))
        inner->setElevation(0);
    auto *shadow = new ElevationShadow(this);
    shadow->setShape(BorderRadius::all(DialogCard::radius));
    shadow->setElevation(24);
}

QSize DialogScrollFrame::sizeHint() const
{
    QSize hint = widget() ? widget()->sizeHint() : QSize();
    if (verticalScrollBar()->isVisible())
        hint.rwidth() += verticalScrollBar()->sizeHint().width();
    return hint;
}

QSize DialogScrollFrame::minimumSizeHint() const
{
    return {widget() ? widget()->minimumSizeHint().width() : 0, 0};
}

bool DialogScrollFrame::hasHeightForWidth() const
{
    return widget() && widget()->hasHeightForWidth();
}

int DialogScrollFrame::heightForWidth(int width) const
{
    return widget() ? widget()->heightForWidth(width) : -1;
}

bool DialogScrollFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The card's size changed: the overlay listens for layout requests on this frame.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return QScrollArea::eventFilter(watched, event);
}
