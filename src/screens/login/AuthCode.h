#pragma once

#include <QWidget>

#include <functional>

class AuthTextField;
class ButtonBase;
class IconButton;
class KeepConnected;

// The sign-in form: the access-code field (hidden by default, with the eye to show it),
// the remember switch (on by default) and "Validar código". The field is checked only when
// the form is confirmed, by the button or Enter; a filled field starts the sign-in with
// the code trimmed.
class AuthCode : public QWidget {
    Q_OBJECT
public:
    using SignIn = std::function<void(const QString &accessCode, bool keepConnected)>;

    // `signIn` starts the sign-in; by default implementLogin, not waited for.
    explicit AuthCode(QWidget *parent = nullptr, SignIn signIn = {});

    // The form's state.
    [[nodiscard]] QString code() const;
    [[nodiscard]] bool obscureCode() const { return m_obscureCode; }
    [[nodiscard]] bool keepConnected() const { return m_keepConnected; }

    [[nodiscard]] AuthTextField *codeField() const { return m_field; }

    // "Validar código" / Enter: validate, then sign in with the trimmed code.
    void submit();

private:
    void setObscureCode(bool obscure);
    void keepConnectedOnChanged(bool value);

    SignIn m_signIn;
    bool m_obscureCode = true;
    bool m_keepConnected = true;
    AuthTextField *m_field;
    IconButton *m_eye;
    KeepConnected *m_keep;
    ButtonBase *m_validate;
};
