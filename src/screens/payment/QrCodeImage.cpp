#include "screens/payment/QrCodeImage.h"

#include "qrcode/QrCodeText.h"
#include "ui/accessible/Accessible.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

QImage QrCodeImage::decode(const QString &base64)
{
    // Decoding is strict: one character outside the base64 alphabet, such as the colon of a
    // "data:" prefix or a line break in the middle, gives a null image instead of being skipped.
    // Only blanks at the two ends are forgiven.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QImage image;
    image.loadFromData(*decoded);
    return image;
}

QrCodeImage::QrCodeImage(const std::optional<QString> &base64, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qrCodeImage"));
    Accessible::setRole(this, QAccessible::Graphic);
    setAccessibleName(QStringLiteral("QR code do pagamento"));
    const QString text = base64.value_or(QString());
    if (text.isEmpty()) {
        m_state = State::Waiting;
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(1400);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
    } else {
        m_image = decode(text);
        // Read from the picture as it was decoded, before its pixel format is changed below.
        m_pixCode = readQrCodeText(m_image).value_or(QString());
        // Pictures often come with one bit per pixel, which the painter would convert again
        // on every paint (a millisecond of the first frame): converted once here instead.
        if (!m_image.isNull())
            m_image.convertTo(m_image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        m_state = m_image.isNull() ? State::Unavailable : State::Shown;
        if (m_state == State::Unavailable)
            setAccessibleName(unavailableText);
    }
}

QRect QrCodeImage::imageRect() const
{
    const int side = std::min(width(), height());
    QRect square(0, 0, side, side);
    square.moveCenter(rect().center());
    return square;
}

void QrCodeImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starting here and stopping in hideEvent() keeps a hidden ring from ticking and asking for
    // repaints.
    if (m_spin)
        m_spin->start();
}

void QrCodeImage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_spin)
        m_spin->stop();
}

void QrCodeImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor primary = MyThemes::of().primaryColor();
    switch (m_state) {
    case State::Shown: {
        const QRect target = imageRect();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(target), radius, radius);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(clip);
        // Nearest-neighbour: every module stays a sharp block at any size.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, m_image);
        break;
    }
    case State::Waiting: {
        p.setRenderHint(QPainter::Antialiasing);
        const double side = 36;
        QRectF ring(0, 0, side, side);
        ring.moveCenter(QRectF(rect()).center());
        p.setPen(QPen(primary, 4, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock. Angle 0
        // starts at 90 * 16 = 1440, twelve o'clock; angle 90 starts at 0, three o'clock, so a
        // growing angle turns the ring clockwise. The negative span draws three quarters of the
        // circle.
        p.drawArc(ring, int(std::lround((90 - m_angle) * 16)), -270 * 16);
        break;
    }
    case State::Unavailable: {
        p.setRenderHint(QPainter::Antialiasing);
        // Pulled in by 2 px so that the outer half of the 2 px pen is not cut off at the widget's
        // edge.
        const QRect box = imageRect().adjusted(2, 2, -2, -2);
        QPen dashed(primary, 2, Qt::DashLine);
        p.setPen(dashed);
        p.drawRoundedRect(QRectF(box), radius, radius);
        // A quarter of the box's height, at least 16: a 300 px square leaves a box of 296 and an
        // icon of 74.
        const int icon = std::max(16, box.height() / 4);
        p.setFont(MaterialIcons::font(icon));
        p.setPen(primary);
        QRect top = box;
        top.setBottom(box.center().y());
        p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, MaterialIcons::text(MaterialIcons::qrCode));
        QFont font = MyThemes::of().subtitle1().font();
        p.setFont(font);
        p.setPen(MyThemes::of().primaryText());
        QRect bottom = box.adjusted(8, 0, -8, 0);
        bottom.setTop(box.center().y() + 8);
        p.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, unavailableText);
        break;
    }
    }
}
