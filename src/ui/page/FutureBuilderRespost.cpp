/*
 * Turns a ResultSnapshot into one of three pages in a stacked layout. The constructor builds all
 * three pages up front, so setSnapshot only picks a view, refreshes the error text and switches
 * the current page. The child page is either the child itself or a scroll area around it, which
 * settleChild has to tell apart. Window resizes go to resizeParts, which scales the dots and the
 * error icon.
 */
#include "ui/page/FutureBuilderRespost.h"

#include "format/ShownText.h"
#include "server/ErrorMessage.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/DotsLoading.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ShrinkLabel.h"
#include "ui/accessible/Accessible.h"
#include "ui/widgets/SlimScrollBar.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

// A null child is replaced by an empty widget, so m_child can be used without checks. The stack or
// the scroll area becomes the child's parent and so owns it.
FutureBuilderRespost::FutureBuilderRespost(ResultSnapshot snapshot, bool scrollable, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child ? child : new QWidget)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("futureBuilder"));
    const auto &theme = MyThemes::of();

    m_loadingPage = new QWidget;
    auto *loading = new QVBoxLayout(m_loadingPage);
    m_dots = new DotsLoading(theme.primaryColor(), 40);
    m_dots->setObjectName(QStringLiteral("resultLoading"));
    loading->addWidget(m_dots, 0, Qt::AlignCenter);

    if (scrollable) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("resultScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        useSlimScrollBar(scroll);
        scroll->setWidget(m_child);
        // Must follow setWidget, which turns the child's background filling on; otherwise the
        // child would cover the page behind it.
        m_child->setAutoFillBackground(false);
        m_childPage = scroll;
    } else {
        m_childPage = m_child;
    }

    m_errorPage = new QWidget;
    auto *error = new QVBoxLayout(m_errorPage);
    error->addStretch(1);
    m_errorIcon = new IconLabel(MaterialIcons::errorOutline, 60, theme.primaryColor());
    m_errorIcon->setObjectName(QStringLiteral("resultErrorIcon"));
    error->addWidget(m_errorIcon, 0, Qt::AlignHCenter);
    error->addSpacing(10);
    m_errorText = new ShrinkLabel(QString(), theme.title1());
    m_errorText->setObjectName(QStringLiteral("resultErrorMessage"));
    m_errorText->setMaxLines(0);
    m_errorText->setMinimumFontSize(24);
    m_errorText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    error->addWidget(m_errorText);
    error->addStretch(1);

    m_stack->addWidget(m_loadingPage);
    m_stack->addWidget(m_childPage);
    m_stack->addWidget(m_errorPage);

    new WindowResizeWatcher(this, [this] { resizeParts(); });
    // Comes last because it writes to m_errorText and switches between pages that must already be
    // in the stack.
    setSnapshot(snapshot);
}

void FutureBuilderRespost::resizeParts()
{
    const double h = ScreenSize::getDeviceHeight(this);
    // At a window height of 768 the dots get 77 (from 76.8) and the icon 115 (from 115.2).
    m_dots->setSide(std::max(1, int(std::lround(h * dotsFraction))));
    m_errorIcon->setPixelSize(std::max(1, int(std::lround(h * errorIconFraction))));
}

void FutureBuilderRespost::setSnapshot(const ResultSnapshot &snapshot)
{
    m_snapshot = snapshot;
    using S = ResultSnapshot::State;
    // The success flag counts only in FinishedWithResult. A result with success false and a
    // request that ended without a result both fall through to the error view.
    if (snapshot.state == S::Waiting)
        m_view = View::Loading;
    else if (snapshot.state == S::NoRequest || (snapshot.state == S::FinishedWithResult && snapshot.success))
        m_view = View::Child;
    else
        m_view = View::Error;

    // Reads m_snapshot, so it follows the assignment above, and it precedes the switch so that the
    // announcement finds the new text in the label. Each call that ends in the error view
    // announces again, even if the message is the same.
    m_errorText->setText(errorMessage());
    switch (m_view) {
    case View::Loading:
        m_stack->setCurrentWidget(m_loadingPage);
        break;
    case View::Child:
        m_stack->setCurrentWidget(m_childPage);
        break;
    case View::Error:
        m_stack->setCurrentWidget(m_errorPage);
        // Said at once: the operator may not be looking.
        Accessible::announce(m_errorText);
        break;
    }
}

void FutureBuilderRespost::settleChild()
{
    if (QLayout *layout = m_child->layout())
        layout->activate();
    // The cast gives null when the child is not scrollable, and nothing more is done. Otherwise
    // only the layout requests queued for the viewport are delivered now; other posted events keep
    // waiting.
    if (auto *scroll = qobject_cast<QScrollArea *>(m_childPage))
        QCoreApplication::sendPostedEvents(scroll->viewport(), QEvent::LayoutRequest);
}

QString FutureBuilderRespost::errorMessage() const
{
    // A message that is present but empty still counts as one and does not fall back to the
    // generic title.
    if (m_snapshot.state == ResultSnapshot::State::FinishedWithResult && m_snapshot.message)
        return shownText(*m_snapshot.message);
    return ErrorMessage::genericTitle;
}
