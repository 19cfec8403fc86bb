#include "screens/qrscan/QrScanPage.h"

#include "access/AuthController.h"
#include "navigation/Navigator.h"
#include "platform/CameraView.h"
#include "platform/PlatformServices.h"
#include "screens/qrscan/FlashButton.h"
#include "screens/qrscan/FlipCamera.h"
#include "screens/qrscan/KeepConnected.h"
#include "screens/qrscan/ScanAreaBackdrop.h"
#include "ui/dialogs/AlertMessage.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/page/PageAppBar.h"
#include "ui/theme/ScreenSize.h"

#include <QTimer>

namespace {
constexpr int cornerGap = 20;

CameraView *applicationCamera(const QWidget *page)
{
    Navigator *nav = Navigator::of(page);
    PlatformServices *services = nav ? nav->services() : nullptr;
    return services ? services->cameraView.get() : nullptr;
}

QCoro::Task<> resumeFlow(QPointer<CameraViewController> controller)
{
    try {
        co_await controller->resumeCamera();
    } catch (const CameraError &) {
        // No camera to resume: the permission answer has told the operator already.
    }
}
} // namespace

QrScanPage::QrScanPage(QWidget *parent, SignIn signIn, CameraView *camera, Navigator *navigator)
    : QWidget(parent)
    , m_signIn(std::move(signIn))
{
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("qrScanPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    if (!m_signIn)
        m_signIn = [](const QString &code, bool keep) { runGuarded(implementLogin(code, keep)); };
    if (!camera)
        camera = applicationCamera(this);

    QPointer<QrScanPage> self(this);
    CameraViewOptions options;
    options.key = m_state.qrKey;
    options.onCreated = [self](CameraViewController *controller) {
        if (self)
            self->onCameraViewCreated(controller);
    };
    options.overlay.overlayColor = QColor(0, 0, 0, 0xB0);
    options.overlay.borderColor = Qt::white;
    options.overlay.borderWidth = 3;
    options.overlay.borderLength = 40;
    options.overlay.borderRadius = 0;
    options.overlay.cutOutSize = 250;
    options.overlayMargin = 0;
    options.position = CameraPosition::back;
    options.onPermissionSet = [self](CameraViewController *, bool granted) {
        if (self)
            self->onPermissionSet(granted);
    };
    options.formats = {};
    if (camera)
        m_view = camera->createView(options, this);
    if (!m_view) {
        // No camera facility at all: the dimmed scan area over black, and the operator is
        // told the camera cannot be used.
        m_view = new ScanAreaBackdrop(options.overlay, options.overlayMargin, this);
        QTimer::singleShot(0, this, [this] { onPermissionSet(false); });
    }

    m_appBar = new PageAppBar({.title = QStringLiteral("Voltar"),
                               .color = QColor(Qt::transparent),
                               .titleAlign = Qt::AlignLeft,
                               .showBack = true},
                              this);
    m_flash = new FlashButton(
        nullptr, [this] { flashToggle(); }, this);
    m_keep = new qrscan::KeepConnected(
        m_state.keepConnected, [this](bool value) { keepConnectedOnChanged(value); }, this);
    m_flip = new FlipCamera(
        nullptr, [this] { switchCamera(); }, this);
    // Bottom to top: the picture, the header, the flash button, the remember box, the switch.
    m_view->lower();
    for (QWidget *w : {static_cast<QWidget *>(m_appBar), static_cast<QWidget *>(m_flash),
                       static_cast<QWidget *>(m_keep), static_cast<QWidget *>(m_flip)})
        w->raise();

    // Whatever takes this screen off the top (going back, a sign-in that opens the home
    // screen) ends the camera there and then, not when the page is deleted later.
    if (Navigator *nav = Navigator::of(this)) {
        QPointer<Navigator> held(nav);
        connect(nav, &Navigator::routeChanged, this, [this, held] {
            if (held && held->currentPage() != this)
                releaseCamera();
        });
    }
    relayout();
}

QrScanPage::~QrScanPage()
{
    releaseCamera();
}

void QrScanPage::onCameraViewCreated(CameraViewController *controller)
{
    if (m_released) {
        // The screen left before its camera view was ready.
        controller->dispose();
        return;
    }
    m_state.controller = controller;
    resuecamara();
    redraw();
    connect(controller, &CameraViewController::scanned, this, &QrScanPage::onCodeScanned);
}

void QrScanPage::resuecamara()
{
    if (m_state.controller)
        runGuarded(resumeFlow(m_state.controller));
}

void QrScanPage::onPermissionSet(bool granted)
{
    if (!granted)
        showAlert(permissionMessage);
}

void QrScanPage::onCodeScanned(const ScannedCode &code)
{
    // Once the sign-in runs, its own dialogs are on screen and it goes back by itself when
    // it fails: a later code must neither start another nor put an alert over them.
    if (m_state.loginStarted)
        return;
    if (!code.text) {
        // The camera keeps seeing the same code: one alert at a time.
        for (const auto &alert : m_alerts)
            if (alert && alert->property("qrScanMessage").toString() == unreadableMessage)
                return;
        showAlert(unreadableMessage);
        return;
    }
    // The sign-in's own "go back" after a refusal must close this screen, not an alert of
    // ours left under it.
    closeAlerts();
    m_state.loginStarted = true;
    m_signIn(*code.text, m_state.keepConnected);
}

void QrScanPage::keepConnectedOnChanged(bool value)
{
    m_state.keepConnected = value;
    redraw();
}

void QrScanPage::flashToggle()
{
    QCoro::Task<FlashToggle> toggling = toggleFlashFlow(m_state.controller);
    runFor(this, std::move(toggling), &QrScanPage::flashToggled);
}

void QrScanPage::switchCamera()
{
    QCoro::Task<bool> switching = switchCameraFlow(m_state.controller);
    runFor(this, std::move(switching), [](QrScanPage *self, bool switched) {
        if (switched)
            self->redraw();
    });
}

QCoro::Task<QrScanPage::FlashToggle> QrScanPage::toggleFlashFlow(QPointer<CameraViewController> controller)
{
    if (controller) {
        try {
            co_await controller->toggleFlash();
        } catch (const CameraError &error) {
            co_return error.description() == CameraError::flashUnsupported ? FlashToggle::Unsupported
                                                                           : FlashToggle::Failed;
        } catch (...) {
            co_return FlashToggle::Failed;
        }
    }
    co_return FlashToggle::Done;
}

void QrScanPage::flashToggled(FlashToggle outcome)
{
    if (outcome == FlashToggle::Done)
        redraw();
    else if (outcome == FlashToggle::Unsupported)
        showAlert(noFlashMessage);
}

QCoro::Task<bool> QrScanPage::switchCameraFlow(QPointer<CameraViewController> controller)
{
    if (controller) {
        try {
            co_await controller->flipCamera();
        } catch (const CameraError &) {
            co_return false;
        }
    }
    co_return true;
}

void QrScanPage::redraw()
{
    m_flash->setController(m_state.controller);
    m_flash->refresh();
    m_flip->setController(m_state.controller);
    m_flip->refresh();
    m_keep->setValue(m_state.keepConnected);
}

void QrScanPage::releaseCamera()
{
    m_released = true;
    if (m_state.controller && !m_state.controller->isDisposed())
        m_state.controller->dispose();
}

void QrScanPage::showAlert(const QString &message)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // The alert opens before the call returns; the task ends when it closes.
    alertMessage(message);
    m_alerts.removeIf([](const QPointer<DialogOverlay> &alert) { return alert.isNull(); });
    if (DialogOverlay *alert = nav->topDialog()) {
        alert->setProperty("qrScanMessage", message);
        m_alerts.append(alert);
    }
}

void QrScanPage::closeAlerts()
{
    Navigator *nav = Navigator::of(this);
    const auto alerts = std::exchange(m_alerts, {});
    for (const auto &alert : alerts)
        if (alert && nav)
            nav->closeDialog(alert);
}

void QrScanPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void QrScanPage::relayout()
{
    const int w = width();
    const int h = height();
    m_view->setGeometry(rect());
    m_appBar->setGeometry(0, 0, w, m_appBar->height());
    m_flash->move(cornerGap, h - cornerGap - m_flash->height());
    m_flip->move(w - cornerGap - m_flip->width(), h - cornerGap - m_flip->height());
    // The remember box: 20 % of the window in from either side, its top at 70 % down.
    const int side = int(ScreenSize::getDeviceWidth(this) * 0.2);
    const int top = int(ScreenSize::getDeviceHeight(this) * 0.7);
    m_keep->setGeometry(side, top, std::max(0, w - 2 * side), m_keep->sizeHint().height());
}
