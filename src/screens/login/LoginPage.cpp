#include "screens/login/LoginPage.h"

#include "screens/login/AuthCode.h"
#include "screens/login/ImgGradientContainer.h"
#include "ui/components/TapToUnfocus.h"
#include "ui/components/WindowsBar.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/theme/PageBackground.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
    , m_header(new ImgGradientContainer)
    , m_gap(new QWidget)
    , m_form(new AuthCode)
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("loginPage"));
    const auto &theme = MyThemes::of();
    fillWithPageBackground(this);
    TapToUnfocus::install(this);

    auto *greeting = new QLabel(QStringLiteral("Bem-vindo(a)"));
    greeting->setObjectName(QStringLiteral("loginGreeting"));
    greeting->setAlignment(Qt::AlignCenter);
    greeting->setFont(theme.title1().font());
    QPalette greetingPal = greeting->palette();
    greetingPal.setColor(QPalette::WindowText, theme.title1().color);
    greeting->setPalette(greetingPal);

    // Everything below the greeting scrolls when the window is too low for it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("loginScrollContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 15, 20, 15);
    column->setSpacing(0);
    column->addWidget(m_form);
    column->addSpacing(50);
    // The scan button's slot is switched off here: nothing is placed in it.
    column->addStretch(1);

    m_scroll->setObjectName(QStringLiteral("loginScroll"));
    // The scroll area itself draws no focus: Tab goes straight to the form's controls.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new WindowsBar(this));
    page->addWidget(m_header);
    page->addWidget(m_gap);
    page->addWidget(greeting);
    page->addWidget(m_scroll, 1);
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_gap->setFixedHeight(int(ScreenSize::getDeviceHeight(this) * 0.03));
}
