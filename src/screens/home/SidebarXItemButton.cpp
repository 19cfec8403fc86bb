/*
 * Draws one menu entry: the highlight, focus ring and icon are painted here, while the label is a
 * child widget whose text colour carries the fade. The owner sets the selection and the label's
 * opacity, and enter and leave events track the hover. Changes of selection or hover only store a
 * flag and ask for a repaint, which reads the colours from those flags.
 */
#include "screens/home/SidebarXItemButton.h"

#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/ButtonKeys.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QPainter>

#include <QPainterPath>
#include <algorithm>

namespace {
constexpr int labelGap = 14;
constexpr int rightPadding = 8;

QColor primaryAt(double alpha)
{
    QColor c = MyThemes::of().primaryColor();
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace

SidebarXItemButton::SidebarXItemButton(const SidebarXItem &item, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
    , m_label(new ShrinkLabel(this))
{
    setObjectName(item.objectName);
    setText(item.label);
    setToolTip(item.label);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab and the arrows (the menu moves between its entries), not by a click.
    setFocusPolicy(Qt::TabFocus);
    ButtonKeys::clickOnEnter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_label->setObjectName(item.objectName + QStringLiteral("Label"));
    m_label->setText(item.label);
    m_label->setMaxLines(2);
    m_label->setMinimumFontSize(11);
    // Clicks over the label reach the button beneath it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Also gives the label its first text style.
    setLabelOpacity(1);
}

QColor SidebarXItemButton::iconColor() const
{
    if (m_item.iconColor.isValid())
        return m_item.iconColor;
    return primaryAt(0.75);
}

// Selection outranks hover, so a selected entry under the pointer keeps the 8 % tint.
QColor SidebarXItemButton::highlightColor() const
{
    if (m_selected)
        return primaryAt(0.08);
    if (m_hovered)
        return primaryAt(0.10);
    return Qt::transparent;
}

void SidebarXItemButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void SidebarXItemButton::setLabelOpacity(double opacity)
{
    m_labelOpacity = std::clamp(opacity, 0.0, 1.0);
    // The fade is the label's colour alpha: no graphics effect to nest or to cost a layer.
    QColor text = MyThemes::of().primaryText();
    text.setAlphaF(float(m_labelOpacity));
    m_label->setTextStyle(MyThemes::of().bodyText1().withColor(text));
    // At one percent or less the label is hidden outright instead of being drawn almost
    // transparent.
    m_label->setVisible(m_labelOpacity > 0.01);
}

QSize SidebarXItemButton::sizeHint() const
{
    // 2 * 25 = 50 is the collapsed menu's 70 less its side margins of 10 each, which leaves the
    // icon centred when only icons show.
    return {2 * iconCentre, itemHeight};
}

QSize SidebarXItemButton::minimumSizeHint() const
{
    return sizeHint();
}

void SidebarXItemButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The label starts at 25 + 10 + 14 = 49. In an entry 50 wide that leaves 50 - 49 - 8 = -7,
    // which is held at 0.
    const int left = iconCentre + iconSize / 2 + labelGap;
    m_label->setGeometry(left, 0, std::max(0, width() - left - rightPadding), height());
}

void SidebarXItemButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarXItemButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarXItemButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor highlight = highlightColor();
    if (highlight.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(highlight);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    if (hasFocus()) {
        // The keyboard cursor: a ring in the primary colour inside the entry's shape.
        p.setPen(QPen(primaryAt(0.75), 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to each side of its path, so insetting by 1 keeps the ring inside
        // the entry; the radius shrinks by the same amount to follow the outer curve.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    const QPixmap icon = MaterialIcons::pixmap(m_item.icon, iconSize, iconColor(), devicePixelRatioF());
    // At a height of 48 the icon's corner lands at (15, 14).
    p.drawPixmap(QPoint(iconCentre - iconSize / 2, (height() - iconSize) / 2), icon);
}
