/*
 * Draws a looping row of dots in which one number, the phase, decides the frame. The endless
 * animation feeds setPhase, which clamps the value and repaints, and paintEvent works out each
 * dot's place and size from it. showEvent starts the animation and hideEvent stops it, so the
 * constructor only configures it.
 */
#include "ui/widgets/DotsLoading.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

DotsLoading::DotsLoading(const QColor &color, int side, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_side(std::max(1, side))
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(m_side, m_side);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(cycleMs);
    m_animation->setLoopCount(-1);
    // The easing acts on each cycle, so the row slows down at both ends. Phase 1 draws the same
    // picture as phase 0, which lets the loop restart without a visible jump.
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPhase(value.toDouble()); });
}

void DotsLoading::setSide(int side)
{
    side = std::max(1, side);
    if (side == m_side)
        return;
    m_side = side;
    setFixedSize(m_side, m_side);
    updateGeometry();
    update();
}

void DotsLoading::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void DotsLoading::setPhase(double phase)
{
    m_phase = std::clamp(phase, 0.0, 1.0);
    update();
}

bool DotsLoading::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize DotsLoading::sizeHint() const
{
    return {m_side, m_side};
}

QSize DotsLoading::minimumSizeHint() const
{
    return sizeHint();
}

void DotsLoading::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isAnimating())
        m_animation->start();
}

void DotsLoading::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing ticks for a hidden animation.
    m_animation->stop();
}

void DotsLoading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);

    // Four places across the square; five dots are drawn so that, as the row slides one
    // place left, the first one shrinks out and the fifth grows into the last place.
    const QRectF area = QRectF(rect()).intersected(QRectF(0, 0, m_side, m_side));
    const double step = area.width() / 4.0;
    const double radius = step * 0.32;
    const double y = area.center().y();
    // A side of 40 gives a step of 10 and a radius of 3.2. At phase 0.5 the middle dots stand at x
    // 10, 20 and 30, while the first at 0 and the fifth at 40 are half size.
    for (int i = 0; i < 5; ++i) {
        double scale = 1.0;
        if (i == 0)
            scale = 1.0 - m_phase;
        else if (i == 4)
            scale = m_phase;
        if (scale <= 0.0)
            continue;
        const double x = area.left() + step * (i + 0.5 - m_phase);
        const double r = radius * scale;
        p.drawEllipse(QPointF(x, y), r, r);
    }
}
