#include "ui/theme/AppFonts.h"

#include "ui/theme/MyThemes.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QtEndian>

namespace {
quint16 be16(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

quint32 be32(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}
} // namespace

QByteArray renamedFontFamily(QByteArray font, QStringView from, QStringView to)
{
    if (to.size() > from.size() || font.size() < 12)
        return font;
    const qsizetype tables = be16(font, 4);
    if (font.size() < 12 + tables * 16)
        return font;
    for (qsizetype t = 0; t < tables; ++t) {
        const qsizetype record = 12 + t * 16;
        if (font.mid(record, 4) != "name")
            continue;
        const qsizetype table = be32(font, record + 8);
        const qsizetype length = be32(font, record + 12);
        if (table < 0 || length < 6 || table + length > font.size())
            return font;
        const qsizetype count = be16(font, table + 2);
        const qsizetype strings = table + be16(font, table + 4);
        if (6 + count * 12 > length)
            return font;
        for (qsizetype n = 0; n < count; ++n) {
            const qsizetype entry = table + 6 + n * 12;
            const quint16 platform = be16(font, entry);
            const qsizetype size = be16(font, entry + 8);
            const qsizetype at = strings + be16(font, entry + 10);
            if (at + size > table + length)
                continue;
            // Windows and Unicode names are UTF-16 (big-endian), Macintosh ones one byte a letter.
            const bool wide = platform == 0 || platform == 3;
            if (wide && size % 2 != 0)
                continue;
            QString text;
            for (qsizetype i = 0; i < size; i += wide ? 2 : 1)
                text += QChar(wide ? be16(font, at + i) : quint8(font.at(at + i)));
            if (text != from)
                continue;
            char *out = font.data() + at;
            for (QChar c : to) {
                if (wide) {
                    qToBigEndian<quint16>(c.unicode(), out);
                    out += 2;
                } else {
                    *out++ = char(c.toLatin1());
                }
            }
            qToBigEndian<quint16>(quint16(to.size() * (wide ? 2 : 1)), font.data() + entry + 8);
        }
    }
    return font;
}

void registerApplicationFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Names are picked by hand: a name filter would start the regular expression engine.
    QDirIterator it(QStringLiteral(":/assets/fonts"), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".ttf")))
            continue;
        const QResource resource(path);
        if (!resource.isValid())
            continue;
        // The fonts are stored uncompressed and read where they lie in the program, so only
        // the parts of them that are used are ever loaded (a compressed copy would be
        // inflated whole into memory).
        QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()))
                : resource.uncompressedData();
        // The icon font registers under a family of its own: a system may have "Material
        // Icons" installed too (another version, or compressed, which is slow to open), and
        // would be picked before it. (Renaming writes to a copy.)
        QFontDatabase::addApplicationFontFromData(
            renamedFontFamily(std::move(data), u"Material Icons", QString::fromLatin1(MaterialIcons::family)));
    }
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
