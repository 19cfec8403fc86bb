/*
 * Draws two round logos in memory and returns each as PNG bytes. Both painters start from a
 * transparent square, scale the painter so that shapes are placed on a 100 by 100 grid whatever
 * the pixel size, and layer filled shapes and strokes from back to front before encoding.
 */
#include "sandbox/LogoPainter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace sandbox {

namespace {

QByteArray toPng(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QImage canvas(int size)
{
    // A new QImage has uninitialised pixels, so the fill below is what keeps the corners outside
    // the disc transparent.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QByteArray LogoPainter::bakery(int size)
{
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0xA2, 0x3B));
    p.drawEllipse(QRectF(2, 2, 96, 96));

    QPainterPath loaf;
    loaf.moveTo(18, 66);
    // The ends lie at y 66 and both control points at 34, so the crust peaks at 0.25 * 66 + 0.75 *
    // 34 = 42.
    loaf.cubicTo(14, 34, 86, 34, 82, 66);
    loaf.closeSubpath();
    p.setBrush(QColor(0x8B, 0x4A, 0x1C));
    p.drawPath(loaf);
    p.setPen(QPen(QColor(0xF8, 0xD9, 0xA0), 4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(34 + i * 13, 50), QPointF(42 + i * 13, 42));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xF3, 0xDC));
    p.drawRoundedRect(QRectF(16, 68, 68, 8), 4, 4);
    p.end();
    return toPng(image);
}

QByteArray LogoPainter::grocery(int size)
{
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x9E, 0x5B));
    p.drawEllipse(QRectF(2, 2, 96, 96));

    p.setBrush(QColor(0xE8, 0x4A, 0x3C));
    p.drawEllipse(QRectF(30, 26, 18, 18));
    p.setBrush(QColor(0xFF, 0xC8, 0x3D));
    p.drawEllipse(QRectF(50, 24, 20, 20));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the basket would be filled with the yellow brush still set from the fruit.
    p.setBrush(Qt::NoBrush);
    QPainterPath basket;
    basket.moveTo(22, 44);
    basket.lineTo(78, 44);
    basket.lineTo(70, 76);
    basket.lineTo(30, 76);
    basket.closeSubpath();
    p.drawPath(basket);
    p.drawLine(QPointF(40, 52), QPointF(42, 68));
    p.drawLine(QPointF(60, 52), QPointF(58, 68));
    p.end();
    return toPng(image);
}

} // namespace sandbox
