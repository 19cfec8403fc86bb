#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class Navigator;
class CameraView;
class CameraViewController;
class DialogOverlay;
class FlashButton;
class FlipCamera;
class PageAppBar;
struct ScannedCode;
namespace qrscan {
class KeepConnected;
}

// The "/qr-scan-page" screen: the live camera picture with the scan area, the "Voltar"
// header, the flash and camera-switch buttons and the remember switch. The first code read
// with text starts the sign-in, exactly as read; one visit starts at most one sign-in. The
// camera is released as soon as the screen leaves the top of the navigation.
class QrScanPage : public QWidget {
    Q_OBJECT
public:
    using SignIn = std::function<void(const QString &accessCode, bool keepConnected)>;

    // The screen's state.
    struct State {
        QString qrKey = QStringLiteral("QR");
        QPointer<CameraViewController> controller;
        bool loginStarted = false;
        bool keepConnected = true;
    };

    static inline const QString unreadableMessage = QStringLiteral("Não foi possível ler QR code!");
    static inline const QString permissionMessage = QStringLiteral("É necessário permitir o uso da câmera!");
    static inline const QString noFlashMessage = QStringLiteral("Este dispositivo não suporta flash!");

    // `camera` is the platform's camera view; by default the running application's. Without
    // one the screen shows no picture. `signIn` starts the sign-in; by default
    // implementLogin, not waited for.
    explicit QrScanPage(QWidget *parent = nullptr, SignIn signIn = {}, CameraView *camera = nullptr,
                        Navigator *navigator = nullptr);
    ~QrScanPage() override;

    [[nodiscard]] const State &state() const { return m_state; }
    [[nodiscard]] QWidget *cameraView() const { return m_view; }
    [[nodiscard]] FlashButton *flashButton() const { return m_flash; }
    [[nodiscard]] FlipCamera *flipCamera() const { return m_flip; }
    [[nodiscard]] qrscan::KeepConnected *keepConnectedBox() const { return m_keep; }
    [[nodiscard]] PageAppBar *appBar() const { return m_appBar; }

    // Asks the camera to resume its preview, without waiting for it.
    void resuecamara();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onCameraViewCreated(CameraViewController *controller);
    void onPermissionSet(bool granted);
    void onCodeScanned(const ScannedCode &code);
    void keepConnectedOnChanged(bool value);
    void flashToggle();
    void switchCamera();
    // The flash button and the camera-switch button ask the camera again.
    void redraw();
    void relayout();
    void releaseCamera();
    void showAlert(const QString &message);
    void closeAlerts();

    // How a toggle of the flash ended: done (or no camera yet), refused by a camera without
    // a flash, or failed otherwise.
    enum class FlashToggle { Done, Unsupported, Failed };
    static QCoro::Task<FlashToggle> toggleFlashFlow(QPointer<CameraViewController> controller);
    void flashToggled(FlashToggle outcome);
    // False when the camera refused to switch (nothing changed).
    static QCoro::Task<bool> switchCameraFlow(QPointer<CameraViewController> controller);

    State m_state;
    bool m_released = false;
    SignIn m_signIn;
    QWidget *m_view = nullptr;
    PageAppBar *m_appBar;
    FlashButton *m_flash;
    qrscan::KeepConnected *m_keep;
    FlipCamera *m_flip;
    // The alerts this screen opened and that are still up.
    QList<QPointer<DialogOverlay>> m_alerts;
};
