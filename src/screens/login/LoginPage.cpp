#include "screens/login/LoginPage.h"

#include "ui/widgets/AuthTextField.h"

#include "navigation/Navigator.h"
#include "platform/PlatformServices.h"
#include "screens/login/AuthCode.h"
#include "screens/login/ImgGradientContainer.h"
#include "screens/login/ScannerCodeButton.h"
#include "ui/page/TapToUnfocus.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/PageBackground.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/SlimScrollBar.h"
#include "ui/window/WindowResizeWatcher.h"
#include "ui/window/WindowsBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

LoginPage::LoginPage(QWidget *parent, CameraView *camera, Navigator *navigator)
    : QWidget(parent)
    , m_header(new ImgGradientContainer)
    , m_gap(new QWidget)
    , m_form(new AuthCode)
    , m_scroll(new QScrollArea)
    , m_scanSlot(new QWidget)
{
    Navigator::handTo(this, navigator);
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
    // The screen's focus is the code field's: when the screen appears (at start, after
    // sign-out) the first keys typed go into it.
    setFocusProxy(m_form->codeField()->lineEdit());
    column->addSpacing(50);
    m_scanSlot->setObjectName(QStringLiteral("scanButtonSlot"));
    auto *slotRow = new QHBoxLayout(m_scanSlot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scanSlot);
    column->addStretch(1);

    m_scroll->setObjectName(QStringLiteral("loginScroll"));
    // The scroll area itself draws no focus: Tab goes straight to the form's controls.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    useSlimScrollBar(m_scroll);
    content->setAutoFillBackground(false);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new WindowsBar(this));
    page->addWidget(m_header);
    page->addWidget(m_gap);
    page->addWidget(greeting);
    page->addWidget(m_scroll, 1);

    if (!camera) {
        Navigator *nav = Navigator::of(this);
        if (PlatformServices *services = nav ? nav->services() : nullptr)
            camera = services->cameraView.get();
    }
    m_camera = camera;
    showScanButton(false);

    // The gap follows the window's height, set before the page is laid out for a new size:
    // set from the page's own resize, it moved everything below it after the first frame.
    new WindowResizeWatcher(this, [this] { m_gap->setFixedHeight(int(ScreenSize::getDeviceHeight(this) * 0.03)); });
}

void LoginPage::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_cameraAsked)
        return;
    m_cameraAsked = true;
    // Asking for cameras starts the platform's media system, which takes longer than the
    // rest of the screen: the form is drawn first, and the scan button joins it a moment
    // later when a camera is present.
    QTimer::singleShot(0, this, &LoginPage::watchCamera);
}

void LoginPage::watchCamera()
{
    if (!m_camera)
        return;
    connect(m_camera, &CameraView::camerasChanged, this, &LoginPage::showScanButton, Qt::UniqueConnection);
    showScanButton(m_camera->hasCamera());
}

void LoginPage::showScanButton(bool cameraPresent)
{
    if (cameraPresent && !m_scanButton) {
        m_scanButton = new ScannerCodeButton;
        m_scanSlot->layout()->addWidget(m_scanButton);
        m_scanSlot->layout()->setAlignment(m_scanButton, Qt::AlignHCenter);
    } else if (!cameraPresent && m_scanButton) {
        delete m_scanButton;
        m_scanButton = nullptr;
    }
    m_scanSlot->setVisible(m_scanButton != nullptr);
}
