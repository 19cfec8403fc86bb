/*
 * Builds the login header, a gradient band that fills the widget with the logo in a column inside
 * it. relayout() does the sizing from the window's height and the widget's own width; it runs at
 * the end of construction, from the window watcher and on the widget's own resizes.
 */
#include "screens/login/ImgGradientContainer.h"

#include "ui/paint/ElevationShadow.h"
#include "ui/paint/FittedImage.h"
#include "ui/paint/GradientContainer.h"
#include "ui/theme/ScreenSize.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {
// Shared by the gradient and the shadow, so that their outlines match.
constexpr BorderRadius lowerCorners{0, 0, ImgGradientContainer::radius, ImgGradientContainer::radius};
}

ImgGradientContainer::ImgGradientContainer(QWidget *parent)
    : QWidget(parent)
    , m_gradient(new GradientContainer(GradientContainer::infinity, GradientContainer::infinity, lowerCorners))
    , m_logo(new FittedImage(QStringLiteral(":/assets/images/white_logo.png")))
{
    setObjectName(QStringLiteral("imgGradientContainer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_logo->setObjectName(QStringLiteral("loginLogo"));
    m_logo->setMaximumImageHeight(100);

    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_gradient);

    m_column = new QVBoxLayout(m_gradient);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_column->addStretch(1);

    // The raised surface: the band casts its shadow onto the page below it.
    auto *shadow = new ElevationShadow(this);
    shadow->setShape(lowerCorners);
    shadow->setElevation(10);

    new WindowResizeWatcher(this, [this] { relayout(); });
    relayout();
}

void ImgGradientContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// The height fixed here depends on the window, not on the widget, so the resize it may cause
// computes the same height again and settles.
void ImgGradientContainer::relayout()
{
    const double windowHeight = ScreenSize::getDeviceHeight(this);
    const double bandHeight = windowHeight * heightFraction;
    setFixedHeight(std::max(0, int(bandHeight)));
    const double bandWidth = width();
    // A centred column of the top gap and the logo's box.
    const double gap = ScreenSize::getDeviceStatucBarHeight(this) + 20;
    const double boxW = bandWidth * 0.65;
    const double boxH = std::min(bandHeight * 0.60, 100.0);
    m_logo->setFixedSize(std::max(1, int(boxW)), std::max(1, int(boxH)));
    // Centres the logo in what the gap leaves free. With a window 1000 high and no status bar, the
    // band is 350, the box 100 and the gap 20: (350 - 20 - 100) / 2 + 20 = 135. When nothing is
    // left, the logo stays at the gap.
    const double top = std::max(0.0, (bandHeight - gap - boxH) / 2) + gap;
    m_column->setContentsMargins(0, int(top), 0, 0);
}
