/*
 * Draws and animates an on/off switch on top of Qt's checkable button. The checked state belongs
 * to the base class; m_position is only where the thumb is drawn, and the track's and thumb's
 * colours are mixed from it. A click slides it there, while a state set from code puts it in place
 * at once.
 */
#include "screens/login/ToggleSwitch.h"

#include "ui/theme/MyThemes.h"

#include "ui/paint/FocusRing.h"
#include "ui/widgets/ButtonKeys.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_slide(new QVariantAnimation(this))
    , m_position(0)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ButtonKeys::clickOnEnter(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide->setDuration(150);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toDouble();
        update();
    });
}

void ToggleSwitch::setOnColor(const QColor &color)
{
    m_onColor = color;
    update();
}

// Without a colour of its own the switch asks the theme at each call, so nothing stored here can
// go stale.
QColor ToggleSwitch::onColor() const
{
    return m_onColor.value_or(MyThemes::of().primaryColor());
}

// Qt calls this from setChecked(), but not when that runs inside nextCheckState(), so a click
// keeps its slide. The slide is stopped first, or its next step would overwrite the position.
void ToggleSwitch::checkStateSet()
{
    // Set from code: no slide.
    m_slide->stop();
    m_position = isChecked() ? 1 : 0;
    update();
}

void ToggleSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    m_slide->stop();
    // Starts from where the thumb is drawn, so a click in mid-slide turns it back without a jump:
    // at 0.4 on the way to 1, it goes from 0.4 to 0. Both ends are doubles because the animation
    // interpolates between values of one type.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(isChecked() ? 1.0 : 0.0);
    m_slide->start();
}

void ToggleSwitch::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleSwitch::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const QColor on = onColor();
    const QColor offThumb(0xFA, 0xFA, 0xFA);
    const QColor offTrack(0, 0, 0, 0x52);
    auto mix = [](const QColor &a, const QColor &b, double t) {
        return QColor::fromRgbF(
            float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    QColor onTrack = on;
    onTrack.setAlphaF(0.5f);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double thumb = 20;
    const double trackH = 14;
    const QRectF area = QRectF(rect()).adjusted(6, 0, -6, 0);
    const QRectF track(area.left(), area.center().y() - trackH / 2, area.width(), trackH);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(offTrack, onTrack, m_position));
    p.drawRoundedRect(track, trackH / 2, trackH / 2);

    // At the 52 x 32 size hint the area runs from 6 to 46, so the thumb's left edge travels from 6
    // to 26 and is at 16 halfway.
    const double x = area.left() + (area.width() - thumb) * m_position;
    const QRectF knob(x, area.center().y() - thumb / 2, thumb, thumb);
    if (m_keyboardFocus && hasFocus())
        FocusRing::paint(p, QRectF(rect()), height() / 2.0, on);
    if (m_hovered) {
        // The halo follows the checked state, not the slide, so it changes colour at once. It is
        // drawn before the thumb to stay beneath it.
        QColor halo = isChecked() ? on : QColor(0, 0, 0);
        halo.setAlphaF(0.08f);
        p.setBrush(halo);
        p.drawEllipse(knob.center(), thumb * 0.8, thumb * 0.8);
    }
    // A soft edge in place of the thumb's shadow.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(mix(offThumb, on, m_position));
    p.drawEllipse(knob);
}

void ToggleSwitch::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = FocusRing::showsAfter(event, m_keyboardFocus);
    update();
    QAbstractButton::focusInEvent(event);
}

void ToggleSwitch::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = FocusRing::showsAfter(event, m_keyboardFocus);
    update();
    QAbstractButton::focusOutEvent(event);
}
