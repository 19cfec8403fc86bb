/*
 * Covers the host below its caption with a dimming layer and keeps one card centred on it, holding
 * keyboard and mouse input there. Construction records the previous focus, takes over the card,
 * lays it out and moves the focus in. After that, the event filters on host and card repeat the
 * layout whenever either changes. Dismissal is only requested by signal; Navigator decides, and
 * its closeDialog() calls finish() and restores the focus.
 */
#include "navigation/DialogOverlay.h"

#include "navigation/SettleFrame.h"
#include "navigation/WindowCaption.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

DialogOverlay::DialogOverlay(QWidget *host, QWidget *card, const DialogOptions &options)
    : QWidget(host)
    , m_card(card)
    , m_options(options)
{
    setObjectName(QStringLiteral("dialogOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The window's focus child, also while the window is not the active one.
    m_returnFocus = host->window()->focusWidget();
    // Reparenting makes the overlay the card's owner and hides the card, hence the explicit show()
    // further down.
    card->setParent(this);
    card->installEventFilter(this);
    host->installEventFilter(this);
    syncGeometry();

    if (options.fadeIn) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.0);
        setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", this);
        fade->setDuration(150);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Removing the effect also deletes it, so the card is painted directly again once the fade
        // ends.
        connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    show();
    raise();
    card->show();
    // Keyboard input goes to the dialog, not to the screen underneath.
    QWidget *first = options.initialFocus;
    // A requested widget outside the card is ignored, and so is the card itself, since a widget is
    // not its own ancestor.
    if (!first || !card->isAncestorOf(first))
        first = firstTabStop(card);
    if (first)
        first->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

QWidget *DialogOverlay::firstTabStop(QWidget *root)
{
    if (!root)
        return nullptr;
    // The focus chain is a ring through the whole window, so coming back to `root` ends the
    // search.
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(root))
            return w;
    }
    return nullptr;
}

void DialogOverlay::syncGeometry()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    QRect area = host->rect();
    // Moving the top keeps the bottom edge: a 600-high host with a caption ending at 40 leaves
    // 560.
    area.setTop(std::clamp(WindowCaption::bottomIn(host), 0, area.height()));
    setGeometry(area);
    relayout();
}

void DialogOverlay::relayout()
{
    if (!m_card)
        return;
    const QRect area = rect().adjusted(m_options.margin, m_options.margin, -m_options.margin, -m_options.margin);
    const QSize hint = m_card->sizeHint().expandedTo(m_card->minimumSizeHint()).expandedTo(m_card->minimumSize());
    const int w = std::clamp(hint.width(), 0, std::max(0, area.width()));
    // The height follows from the width already clamped, as wrapped text grows taller when
    // narrowed.
    int h = m_card->hasHeightForWidth() ? m_card->heightForWidth(w) : hint.height();
    h = std::clamp(h, 0, std::max(0, area.height()));
    // The card's minimum size wins over the available area, so in a very small window the card
    // overlaps the margins.
    QRect r(0, 0, std::max(w, m_card->minimumWidth()), std::max(h, m_card->minimumHeight()));
    r.moveCenter(area.center());
    m_card->setGeometry(r);
}

void DialogOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void DialogOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Presses the card's children ignore also arrive here, so the position decides whether it was
    // outside.
    if (m_options.dismissible && m_card && !m_card->geometry().contains(event->position().toPoint()))
        Q_EMIT dismissRequested();
}

void DialogOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_options.dismissible)
            Q_EMIT dismissRequested();
        event->accept();
        return;
    }
    // Keys never leak to the screen below the dialog.
    event->accept();
}

bool DialogOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        syncGeometry();
    } else if (watched == m_card && event->type() == QEvent::LayoutRequest) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

bool DialogOverlay::focusNextPrevChild(bool next)
{
    // Tab cycles within the card only.
    QWidget *w = focusWidget();
    // The bound stops the walk when no widget qualifies; the focus then stays put.
    for (int i = 0; i < 256 && w; ++i) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w && m_card && m_card->isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void DialogOverlay::finish()
{
    if (m_finished)
        return;
    // Set before closed() is emitted, so a receiver that ends up here again does nothing.
    m_finished = true;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    Q_EMIT closed();
    retireWidget(this);
}
