#pragma once

#include <QWidget>

class AuthCode;
class ImgGradientContainer;
class QScrollArea;

// The "/login-page" screen: the title bar, the gradient header with the logo, the greeting
// "Bem-vindo(a)" and, scrolling below it in a low window, the sign-in form. It starts empty
// every time, with the remember switch on; there is no way to the QR scan screen from here.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);

    [[nodiscard]] AuthCode *form() const { return m_form; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ImgGradientContainer *m_header;
    QWidget *m_gap;
    AuthCode *m_form;
    QScrollArea *m_scroll;
};
