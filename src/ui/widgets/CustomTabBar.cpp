/*
 * Shows a bar of two CustomTab labels with a coloured indicator that slides to the selected one.
 * Mouse and arrow keys both end in setCurrentIndex, which stores the index, animates the indicator
 * from its current place and emits currentChanged. placeTabs sets the tabs' geometry by hand on
 * each resize, and tabRect derives from it the areas for hits, hover, focus and indicator, so
 * these rectangles mean something only after the first placement.
 */
#include "ui/widgets/CustomTabBar.h"

#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/CustomTab.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QAccessible>
#include <QPainter>
#include <QVariantAnimation>

CustomTabBar::CustomTabBar(QMargins labelSpacing, QWidget *parent)
    : QWidget(parent)
    , m_labelSpacing(labelSpacing)
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("customTabBar"));
    m_tabs << new CustomTab(QStringLiteral("Aprovados"), MaterialIcons::check, this)
           << new CustomTab(QStringLiteral("Pendentes"), MaterialIcons::pending, this);
    m_tabs[0]->setObjectName(QStringLiteral("tabApproved"));
    m_tabs[1]->setObjectName(QStringLiteral("tabPending"));
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Situação dos pagamentos"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_slide->setDuration(200);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // Each step moves the rectangle that paintEvent fills; once the slide ends it keeps its last
    // value.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_indicator = v.toRectF();
        update();
    });
}

QSize CustomTabBar::sizeHint() const
{
    int w = 0;
    for (CustomTab *t : m_tabs)
        w += t->sizeHint().width() + m_labelSpacing.left() + m_labelSpacing.right();
    return {w, CustomTab::tabHeight + m_labelSpacing.top() + m_labelSpacing.bottom()};
}

// Adds the label's margins back, so neighbouring tabs touch without a gap; an index out of range
// gives an empty QRect.
QRect CustomTabBar::tabRect(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs[index]->geometry().marginsAdded(m_labelSpacing) : QRect();
}

QRectF CustomTabBar::indicatorRect() const
{
    return m_indicator;
}

void CustomTabBar::placeTabs()
{
    // The tabs keep their natural widths and sit together in the middle.
    int total = 0;
    for (CustomTab *t : m_tabs)
        total += t->sizeHint().width() + m_labelSpacing.left() + m_labelSpacing.right();
    // Labels 100 and 90 wide with 16 px on each side take 254; in a bar 500 wide x starts at 123,
    // and the labels land at 139 and 271. In a bar too narrow the row starts at 0 and runs over on
    // the right.
    int x = std::max(0, (width() - total) / 2);
    for (CustomTab *t : m_tabs) {
        const int w = t->sizeHint().width();
        t->setGeometry(x + m_labelSpacing.left(), m_labelSpacing.top(), w,
                       height() - m_labelSpacing.top() - m_labelSpacing.bottom());
        x += w + m_labelSpacing.left() + m_labelSpacing.right();
    }
    const QRect r = tabRect(m_current);
    // The old target no longer fits the new geometry, so a running slide is dropped and the
    // indicator jumps under the current tab.
    m_slide->stop();
    m_indicator = QRectF(r.left(), height() - indicatorWeight, r.width(), indicatorWeight);
    update();
}

void CustomTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTabs();
}

void CustomTabBar::setCurrentIndex(int index)
{
    // Out-of-range indices are ignored, which also stops the arrow keys at the first and last tab;
    // choosing the current tab again emits nothing.
    if (index < 0 || index >= m_tabs.size() || index == m_current)
        return;
    m_current = index;
    const QRect r = tabRect(index);
    const QRectF target(r.left(), height() - indicatorWeight, r.width(), indicatorWeight);
    m_slide->stop();
    // Starting from the drawn position lets a change made during a slide go on without a jump.
    m_slide->setStartValue(m_indicator);
    m_slide->setEndValue(target);
    m_slide->start();
    Q_EMIT currentChanged(index);
    // A screen reader hears the tab now selected.
    if (CustomTab *now = tab(index)) {
        QAccessible::State selected;
        selected.selected = true;
        QAccessibleStateChangeEvent changed(now, selected);
        QAccessible::updateAccessibility(&changed);
        if (hasFocus()) {
            QAccessibleEvent focus(now, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

int CustomTabBar::tabAt(const QPoint &pos) const
{
    // The tab's area is stretched down by the bar's height, so the indicator strip belongs to its
    // tab as well; -1 means no tab.
    for (int i = 0; i < m_tabs.size(); ++i)
        if (tabRect(i).adjusted(0, -m_labelSpacing.top(), 0, height()).contains(pos))
            return i;
    return -1;
}

void CustomTabBar::mousePressEvent(QMouseEvent *event)
{
    const int i = tabAt(event->position().toPoint());
    if (i >= 0 && event->button() == Qt::LeftButton)
        setCurrentIndex(i);
    event->accept();
}

void CustomTabBar::mouseMoveEvent(QMouseEvent *event)
{
    const int i = tabAt(event->position().toPoint());
    // Repaints only when the pointer crosses into or out of a tab, not on each move.
    if (i != m_hovered) {
        m_hovered = i;
        setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void CustomTabBar::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void CustomTabBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        setCurrentIndex(m_current - 1);
    else if (event->key() == Qt::Key_Right)
        setCurrentIndex(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}

void CustomTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor primary = MyThemes::of().primaryColor();
    if (m_hovered >= 0) {
        QColor hover = primary;
        hover.setAlphaF(0.05f);
        p.fillRect(tabRect(m_hovered).adjusted(0, 0, 0, height()), hover);
    }
    if (hasFocus()) {
        QColor focus = primary;
        focus.setAlphaF(0.10f);
        p.fillRect(tabRect(m_current).adjusted(0, 0, 0, height()), focus);
    }
    p.fillRect(m_indicator, primary);
}
