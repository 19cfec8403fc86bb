/*
 * Paints a clickable glyph from the icon font with its own state effects. The enter, leave and
 * focus handlers keep hover and keyboard focus as flags and ask for a repaint; paintEvent combines
 * them with isDown() and isEnabled() and draws, from bottom to top, a round overlay, the focus
 * ring, the glyph and the optional mark.
 */
#include "ui/widgets/IconButton.h"

#include "ui/theme/AppFonts.h"
#include "ui/widgets/ButtonKeys.h"

#include <QEvent>

#include "ui/paint/FocusRing.h"

#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

IconButton::IconButton(char16_t glyph, int pixelSize, const QColor &color, int padding, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_size(std::max(1, pixelSize))
    , m_padding(std::max(0, padding))
    , m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // sizeHint() reads the glyph size and padding, which the initialisers have already set: 24
    // with a padding of 8 gives 40 x 40.
    setFixedSize(sizeHint());
    ButtonKeys::clickOnEnter(this);
}

bool IconButton::event(QEvent *event)
{
    // A glyph says nothing to a screen reader: the tooltip names the button, unless a
    // name of its own was given.
    if (event->type() == QEvent::ToolTipChange && (accessibleName().isEmpty() || accessibleName() == m_toolTipName)) {
        // Remembering the name taken from the tooltip lets a later tooltip replace it, while a
        // different name stays.
        m_toolTipName = toolTip();
        setAccessibleName(m_toolTipName);
    }
    return QAbstractButton::event(event);
}

void IconButton::setGlyph(char16_t glyph)
{
    m_glyph = glyph;
    update();
}

void IconButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize IconButton::sizeHint() const
{
    return {m_size + 2 * m_padding, m_size + 2 * m_padding};
}

void IconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (isDown() || m_hovered || (hasFocus() && focusPolicy() != Qt::NoFocus))) {
        QColor overlay = m_color;
        overlay.setAlphaF(isDown() ? 0.24 : 0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(overlay);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (m_keyboardFocus && hasFocus())
        FocusRing::paint(p, QRectF(rect()), -1, m_color);
    // The disabled look scales the colour's own alpha: 0.5 becomes 0.19.
    QColor c = m_color;
    if (!isEnabled())
        c.setAlphaF(c.alphaF() * 0.38);
    p.setFont(MaterialIcons::font(m_size));
    p.setPen(c);
    p.drawText(QRect(m_padding, m_padding, m_size, m_size), Qt::AlignCenter, MaterialIcons::text(m_glyph));
    // An invalid colour means no mark.
    if (m_mark.isValid()) {
        // The mark sits at the glyph's top right corner: size 24 and padding 8 give a radius of
        // 4.8 and the centre (29.6, 10.4). Below size 15 the radius stays 3.
        const double radius = std::max(3.0, m_size / 5.0);
        const QPointF centre(m_padding + m_size - radius / 2, m_padding + radius / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(m_mark);
        p.drawEllipse(centre, radius, radius);
    }
}

void IconButton::setMark(const QColor &color)
{
    if (color == m_mark)
        return;
    m_mark = color;
    update();
}

void IconButton::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = FocusRing::showsAfter(event, m_keyboardFocus);
    update();
    QAbstractButton::focusInEvent(event);
}

void IconButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = FocusRing::showsAfter(event, m_keyboardFocus);
    update();
    QAbstractButton::focusOutEvent(event);
}
