/*
 * Draws one icon-font glyph centred in a widget whose fixed side equals the font's pixel size. A
 * new glyph or colour only repaints; a new size also refits the square.
 */
#include "ui/widgets/IconLabel.h"

#include "ui/theme/AppFonts.h"

#include <QPainter>

IconLabel::IconLabel(char16_t glyph, int pixelSize, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(std::max(1, pixelSize))
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(m_size, m_size);
}

void IconLabel::setGlyph(char16_t glyph)
{
    m_glyph = glyph;
    update();
}

void IconLabel::setPixelSize(int pixelSize)
{
    // Clamped before the comparison, so asking for 0 on a 1 px label counts as no change.
    pixelSize = std::max(1, pixelSize);
    if (pixelSize == m_size)
        return;
    m_size = pixelSize;
    setFixedSize(m_size, m_size);
    update();
}

void IconLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void IconLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(MaterialIcons::font(m_size));
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignCenter, MaterialIcons::text(m_glyph));
}
