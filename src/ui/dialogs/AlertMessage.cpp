/*
 * Shows a message card and suspends its coroutine until the card has closed. The texts are
 * shortened first, then laid out in a scroll area above a fixed button row, and the Navigator
 * opens the card with the focus on the button. A click on it goes back, and the overlay's closed
 * signal then resumes the coroutine. Since the focus stays on the button, an event filter there
 * passes the scrolling keys on to the text.
 */
#include "ui/dialogs/AlertMessage.h"

#include "format/ShownText.h"
#include "navigation/Navigator.h"
#include "ui/dialogs/DialogCard.h"
#include "ui/dialogs/FittingScrollArea.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <chrono>

namespace {
// While "Ok" has the focus, the keys that scroll a page scroll the alert's message.
class ScrollKeys : public QObject {
public:
    ScrollKeys(QAbstractScrollArea *area, QObject *parent)
        : QObject(parent)
        , m_area(area)
    {
    }

protected:
    // Returning true keeps the key from the button. Keys outside the list, such as Enter, Space
    // and Tab, go on to it and keep their usual effect.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_area)
            return false;
        QScrollBar *bar = m_area->verticalScrollBar();
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return true;
        case Qt::Key_Down:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return true;
        case Qt::Key_PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            return true;
        case Qt::Key_PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return true;
        case Qt::Key_Home:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            return true;
        case Qt::Key_End:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            return true;
        default:
            return false;
        }
    }

private:
    // Turns null if the scroll area is destroyed before the filter, so a late key press is passed
    // on instead of reaching a deleted scroll bar.
    QPointer<QAbstractScrollArea> m_area;
};

// The smallest font size is the style's own size, so a long text is not made smaller to fit; it
// takes more height, which the scroll area absorbs.
ShrinkLabel *wrappingLabel(const QString &text, const TextStyle &style, Qt::Alignment align, const char *name)
{
    auto *label = new ShrinkLabel(text, style);
    label->setObjectName(QString::fromLatin1(name));
    label->setMaxLines(0);
    label->setMinimumFontSize(int(style.size));
    label->setAlignment(align | Qt::AlignTop);
    return label;
}
} // namespace

QString alertShownText(const QString &text)
{
    return shownText(text);
}

// Runs at once up to the first co_await, so the dialog is opened before the caller gets its task.
// With no Navigator the task completes immediately: nothing is shown and `function` is not run.
QCoro::Task<> alertMessage(QString title, std::optional<QString> subtitle, std::function<void()> function)
{
    // Shortened before any use, so that the card's description and the labels are given the same
    // text.
    title = alertShownText(title);
    if (subtitle)
        subtitle = alertShownText(*subtitle);
    Navigator *navigator = Navigator::global();
    if (!navigator)
        co_return;

    const TextStyle base = MyThemes::of().title3().withColor(Qt::black);
    auto *card = new DialogCard;
    card->setObjectName(QStringLiteral("alertDialog"));
    card->describe(DialogCard::Kind::Alert, title, subtitle.value_or(QString()));
    card->setMinimumWidth(280);
    card->setMaximumWidth(560);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The title and the message scroll inside the card when the window is too low for
    // them; the button row below stays in view.
    auto *texts = new QWidget;
    texts->setObjectName(QStringLiteral("alertTexts"));
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(0);
    auto *titleBox = new QVBoxLayout;
    // The space under the title is 20 either way: from this margin when the title stands alone, or
    // from the top margin of the body when a subtitle follows and this one is 0.
    titleBox->setContentsMargins(24, 24, 24, subtitle ? 0 : 20);
    titleBox->addWidget(wrappingLabel(title,
                                      subtitle ? base.withSize(20).withWeight(500) : base.withSize(19).withWeight(400),
                                      Qt::AlignLeft, "alertTitle"));
    textColumn->addLayout(titleBox);
    if (subtitle) {
        auto *body = new QVBoxLayout;
        body->setContentsMargins(24, 20, 24, 24);
        body->addWidget(wrappingLabel(*subtitle, base.withSize(18).withWeight(300), Qt::AlignJustify, "alertSubtitle"));
        textColumn->addLayout(body);
    }
    auto *scroll = new FittingScrollArea(texts);
    scroll->setObjectName(QStringLiteral("alertScroll"));
    column->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(8, 8, 8, 8);
    actions->addStretch(1);
    auto *ok = new ButtonBase({
        .text = QStringLiteral("Ok"),
        .onPressed =
            [function] {
                // Going back must come first: if `function` opened another dialog before it, this
                // call would act on that one instead of the alert.
                if (Navigator *nav = Navigator::global())
                    nav->back();
                if (function)
                    function();
            },
        .width = 100,
        .height = 40,
    });
    ok->setObjectName(QStringLiteral("alertOkButton"));
    // The filter is a child of the button it watches, so the two are destroyed together.
    ok->installEventFilter(new ScrollKeys(scroll, ok));
    actions->addWidget(ok);
    column->addLayout(actions);

    // "Ok" has the focus from the start: Enter or Space closes the alert.
    QPointer<DialogOverlay> overlay =
        navigator->openDialog(card, DialogOptions{.dismissible = false, .initialFocus = ok});
    co_await qCoro(overlay.data(), &DialogOverlay::closed);
    // "Ok" closes the dialog and then runs `function` in the same click: resume the
    // caller only after that, on the next turn of the event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}
