/*
 * Paints a rounded diagonal gradient over its whole rectangle, each dimension either fixed or left
 * to the layout.
 */
#include "ui/paint/GradientContainer.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

GradientContainer::GradientContainer(double width, double height, BorderRadius borderRadius, QWidget *parent)
    : QWidget(parent)
    , m_radius(borderRadius)
{
    setObjectName(QStringLiteral("gradientContainer"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A finite width such as 99.6 is fixed at 100; an infinite one keeps the Expanding policy.
    if (std::isfinite(width)) {
        setFixedWidth(int(std::lround(width)));
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
    }
    if (std::isfinite(height)) {
        setFixedHeight(int(std::lround(height)));
        policy.setVerticalPolicy(QSizePolicy::Fixed);
    }
    setSizePolicy(policy);
}

void GradientContainer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Taken from the QRectF, whose corners lie on the true edges, where QRect's right and bottom
    // fall one pixel short.
    QLinearGradient gradient(r.bottomLeft(), r.topRight());
    gradient.setColorAt(0, QColor::fromRgba(startColor));
    gradient.setColorAt(1, QColor::fromRgba(endColor));
    p.fillPath(m_radius.path(r), gradient);
}
