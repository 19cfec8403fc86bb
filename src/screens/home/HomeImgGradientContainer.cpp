/*
 * Lays a logo over a gradient that fills the widget, taking the preferred height and the logo's
 * place from the same status-bar inset.
 */
#include "screens/home/HomeImgGradientContainer.h"

#include "ui/paint/FittedImage.h"
#include "ui/paint/GradientContainer.h"
#include "ui/theme/ScreenSize.h"

#include <QVBoxLayout>

HomeImgGradientContainer::HomeImgGradientContainer(QWidget *parent)
    : QWidget(parent)
    , m_logo(new FittedImage(QStringLiteral(":/assets/images/white_logo.png")))
{
    setObjectName(QStringLiteral("homeImgGradientContainer"));
    auto *gradient =
        new GradientContainer(GradientContainer::infinity, GradientContainer::infinity, BorderRadius{10, 0, 0, 0});
    m_logo->setObjectName(QStringLiteral("profileLogo"));
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(gradient);
    // Kept out of the layout so that it lies over the gradient; resizeEvent() must therefore place
    // it.
    m_logo->setParent(gradient);
}

QSize HomeImgGradientContainer::sizeHint() const
{
    return {400, int(ScreenSize::getDeviceStatucBarHeight(this) + bandHeight)};
}

void HomeImgGradientContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double inset = ScreenSize::getDeviceStatucBarHeight(this);
    // With an inset of 20 the logo is (20 + 180) / 4 = 50 high and starts at y = 55.
    const int logoHeight = int((inset + bandHeight) / 4);
    m_logo->setGeometry(0, int(inset + 35), width(), logoHeight);
}
