/*
 * Lays out a header row from Params and paints its background by hand. The constructor settles the
 * colour, the optional back button and the optional action once; afterwards only the title and the
 * size change. Window resizes go to relayout, which derives both the height and the top margin
 * from the same inset. A click on the arrow passes through guardedCall before it reaches onBack or
 * the navigator.
 */
#include "ui/page/PageAppBar.h"

#include "navigation/Navigator.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/paint/BorderRadius.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"
#include "ui/accessible/Accessible.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

PageAppBar::PageAppBar(Params params, QWidget *parent)
    : QWidget(parent)
    , m_color(params.color.value_or(MyThemes::of().primaryColor()))
    , m_onBack(std::move(params.onBack))
    , m_title(new ShrinkLabel(params.title, MyThemes::of().title2().withColor(MyThemes::of().primaryBackground())))
{
    setObjectName(QStringLiteral("pageAppBar"));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);

    if (params.showBack) {
        m_back = new IconButton(MaterialIcons::arrowBack, 25, MyThemes::of().primaryBackground(), 4);
        m_back->setObjectName(QStringLiteral("backButton"));
        m_back->setToolTip(QStringLiteral("Voltar"));
        connect(m_back, &IconButton::clicked, this, [this] {
            // A copy: going back may delete this header with its page.
            const auto onBack = m_onBack;
            // Becomes null if the navigator is destroyed before the guarded call runs. The inner
            // lambda captures this pointer and the copied callback, not the header itself.
            const QPointer<Navigator> navigator = Navigator::of(this);
            guardedCall([onBack, navigator] {
                if (onBack)
                    onBack();
                else if (navigator)
                    navigator->back();
            });
        });
        row->addWidget(m_back, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }

    m_title->setObjectName(QStringLiteral("pageTitle"));
    Accessible::setRole(m_title, QAccessible::Heading);
    m_title->setMaxLines(1);
    m_title->setMinimumFontSize(12);
    m_title->setFitHeight(false);
    // Only the horizontal part of titleAlign is kept: left and top together become left and
    // vertically centred.
    m_title->setAlignment((params.titleAlign & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    // The title's own width is ignored, so a long one cannot widen the header; the stretch below
    // gives it what the arrow and action leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);

    if (params.action) {
        row->addSpacing(8);
        row->addWidget(params.action, 0, Qt::AlignVCenter);
    }

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new WindowResizeWatcher(this, [this] { relayout(); });
    relayout();
}

void PageAppBar::relayout()
{
    // An inset of 24 gives a height of 74 and a top margin of 29; less the 5 below, the row keeps
    // 40 whatever the inset.
    const int inset = int(std::lround(ScreenSize::getDeviceStatucBarHeight(this)));
    setFixedHeight(inset + int(barHeight));
    layout()->setContentsMargins(13, inset + 5, 10, 5);
}

void PageAppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString PageAppBar::title() const
{
    return m_title->text();
}

void PageAppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(BorderRadius{cornerRadius, 0, 0, 0}.path(QRectF(rect())), m_color);
}
