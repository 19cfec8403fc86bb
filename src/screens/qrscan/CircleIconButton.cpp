/*
 * Paints a round button by hand: circle, focus ring, then glyph. Its size is fixed at construction
 * from the icon size, so changing the glyph only needs a repaint.
 */
#include "screens/qrscan/CircleIconButton.h"

#include "ui/theme/AppFonts.h"

#include "ui/paint/FocusRing.h"
#include "ui/widgets/ButtonKeys.h"

#include <QPainter>

CircleIconButton::CircleIconButton(int iconSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconSize(iconSize)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    ButtonKeys::clickOnEnter(this);
    // Needs m_iconSize already set, since sizeHint() reads it: a 35 px icon gives 35 + 2 * 5 = 45
    // px a side.
    setFixedSize(sizeHint());
}

void CircleIconButton::setGlyph(std::optional<char16_t> glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
}

QSize CircleIconButton::sizeHint() const
{
    return {m_iconSize + 2 * margin, m_iconSize + 2 * margin};
}

void CircleIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // While pressed, the black goes from alpha 128 of 255 to 160, about 63 %.
    p.setBrush(QColor(0, 0, 0, isDown() ? 0xA0 : 0x80));
    p.drawEllipse(QRectF(rect()));
    // Tab is the only way in (TabFocus): the ring shows whenever it has the focus.
    if (hasFocus())
        FocusRing::paint(p, QRectF(rect()), -1, Qt::white);
    if (m_glyph) {
        p.setFont(MaterialIcons::font(m_iconSize));
        p.setPen(Qt::white);
        p.drawText(QRectF(margin, margin, m_iconSize, m_iconSize), Qt::AlignCenter, MaterialIcons::text(*m_glyph));
    }
}
