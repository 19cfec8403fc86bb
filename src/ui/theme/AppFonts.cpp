#include "ui/theme/AppFonts.h"

#include "ui/theme/MyThemes.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

void registerApplicationFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QDirIterator it(QStringLiteral(":/assets/fonts"), {QStringLiteral("*.ttf")});
    while (it.hasNext())
        QFontDatabase::addApplicationFont(it.next());
    // The files register as the family "Poppins"; the styles ask for "Poppins-Regular".
    QFont::insertSubstitution(QString::fromLatin1(ThemeTypography::fontFamily), QStringLiteral("Poppins"));
}

namespace MaterialIcons {

QFont font(int pixelSize)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(std::max(1, pixelSize));
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QString text(char16_t glyph)
{
    return QString(QChar(glyph));
}

QPixmap pixmap(char16_t glyph, int pixelSize, const QColor &color, qreal devicePixelRatio)
{
    QPixmap pm(QSize(pixelSize, pixelSize) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(pixelSize));
    p.setPen(color);
    p.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, text(glyph));
    return pm;
}

namespace {
// Draws the glyph at whatever size is asked, so an icon is as sharp at 125 % or 150 % as at
// 100 % (pixmaps made for 1x and 2x would be scaled down in between).
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(char16_t glyph, const QColor &color)
        : m_glyph(glyph)
        , m_color(color)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_color;
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38f);
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(font(std::min(rect.width(), rect.height())));
        painter->setPen(c);
        painter->drawText(rect, Qt::AlignCenter, text(m_glyph));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new GlyphIconEngine(m_glyph, m_color); }

private:
    char16_t m_glyph;
    QColor m_color;
};
} // namespace

QIcon icon(char16_t glyph, int pixelSize, const QColor &color)
{
    Q_UNUSED(pixelSize); // drawn at the size asked for
    return QIcon(new GlyphIconEngine(glyph, color));
}

} // namespace MaterialIcons
