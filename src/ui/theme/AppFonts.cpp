#include "ui/theme/AppFonts.h"

#include "ui/theme/MyThemes.h"

#include <QDirIterator>
#include <QFontDatabase>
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

QIcon icon(char16_t glyph, int pixelSize, const QColor &color)
{
    QIcon ic;
    ic.addPixmap(pixmap(glyph, pixelSize, color, 1.0));
    ic.addPixmap(pixmap(glyph, pixelSize, color, 2.0));
    return ic;
}

} // namespace MaterialIcons
