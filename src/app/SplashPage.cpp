/*
 * Builds the start-up screen and launches the controller's flow from its constructor, before the
 * page is shown. The controller comes from the route's scope; without a scope or a controller the
 * page stays on its animation and navigates nowhere.
 */
#include "app/SplashPage.h"

#include "app/SplashController.h"
#include "navigation/FlowRunner.h"
#include "navigation/RouteNames.h"
#include "ui/paint/FittedImage.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/PageBackground.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/DotsLoading.h"
#include "ui/window/WindowsBar.h"

#include <QVBoxLayout>

SplashPage::SplashPage(const RouteContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("splashPage"));
    // An argument of another type leaves m_splashArgument unset. An empty string still counts as
    // an argument and hides the logo.
    if (context.argument.typeId() == QMetaType::QString)
        m_splashArgument = context.argument.toString();

    const auto &theme = MyThemes::of();
    fillWithPageBackground(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowsBar(this));
    column->addStretch(1);
    if (!m_splashArgument) {
        m_logo = new FittedImage(QStringLiteral(":/assets/images/logo.png"), this);
        m_logo->setObjectName(QStringLiteral("splashLogo"));
        column->addWidget(m_logo, 0, Qt::AlignHCenter);
    }
    m_dots = new DotsLoading(theme.primaryColor(), 40, this);
    m_dots->setObjectName(QStringLiteral("splashDots"));
    column->addWidget(m_dots, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The flow belongs to this visit's controller; whatever escapes it lands on the login screen.
    if (auto *controller = context.scope ? context.scope->find<SplashController>() : nullptr) {
        // The flow can end after the navigator is gone, so the error handler checks a QPointer.
        QPointer<Navigator> nav(context.navigator);
        runDetached(controller->initializeApp(), [nav](std::exception_ptr) {
            if (nav)
                nav->offAllNamed(RouteNames::login);
        });
    }
}

void SplashPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizes();
}

void SplashPage::applySizes()
{
    const double w = ScreenSize::getDeviceWidth(this);
    const double h = ScreenSize::getDeviceHeight(this);
    // m_logo is null when the route carried a string argument. At 1000 by 800 the logo gets 800 by
    // 120 and the dots a side of 80.
    if (m_logo)
        m_logo->setFixedSize(int(w * 0.8), int(h * 0.15));
    m_dots->setSide(int(h * 0.10));
}
