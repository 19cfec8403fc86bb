#pragma once

#include <QPointer>
#include <QWidget>

class Navigator;
class AuthCode;
class CameraView;
class ImgGradientContainer;
class QScrollArea;
class ScannerCodeButton;

// The "/login-page" screen: the title bar, the gradient header with the logo, the greeting
// "Bem-vindo(a)" and, scrolling below it in a low window, the sign-in form and, while a
// camera is present, the button to the QR scan screen. It starts empty every time, with the
// remember switch on.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    // `camera` is the platform's camera view; by default the running application's. Without
    // one there is no scan button.
    explicit LoginPage(QWidget *parent = nullptr, CameraView *camera = nullptr, Navigator *navigator = nullptr);

    [[nodiscard]] AuthCode *form() const { return m_form; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    // The scan button; null while no camera is present.
    [[nodiscard]] ScannerCodeButton *scanButton() const { return m_scanButton; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Follows the camera from now on: called once the screen has first been drawn.
    void watchCamera();
    // Makes the scan button when a camera is present and removes it (with its space) when not.
    void showScanButton(bool cameraPresent);

    ImgGradientContainer *m_header;
    QWidget *m_gap;
    AuthCode *m_form;
    QScrollArea *m_scroll;
    QWidget *m_scanSlot;
    ScannerCodeButton *m_scanButton = nullptr;
    QPointer<CameraView> m_camera;
    bool m_cameraAsked = false;
};
