/*
 * Builds the access-code form and starts the sign-in. Submitting the field and pressing the button
 * both reach submit, which validates, returns the focus to the field and passes the trimmed code
 * and the keep-connected choice to the sign-in callback. That callback comes from the
 * constructor's caller or, when none is given, falls back to the application's login. The form
 * gets no result back from it.
 */
#include "screens/login/AuthCode.h"

#include "access/AuthController.h"
#include "screens/login/KeepConnected.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/IconButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QColor eyeGrey = QColor::fromRgba(0xFF757575);

// There may be no focused widget, in which case nothing happens.
void removeKeyboardFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

// `widget` as wide as it may grow (its maximum width), centred in the column.
QHBoxLayout *centred(QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // Below its maximum width the widget takes nearly the whole row, 1000 parts in 1002. Once it
    // reaches the maximum, the two stretches share the rest equally: a maximum of 400 in a row of
    // 1002 leaves 301 on each side.
    row->addWidget(widget, 1000);
    row->addStretch(1);
    return row;
}

// Returns the error text, or nullopt when the field is valid. It drops the keyboard focus on each
// run, whatever the result.
std::optional<QString> requiredField(const QString &text)
{
    removeKeyboardFocus();
    if (text.isEmpty())
        return QStringLiteral("Campo obrigatório.");
    return std::nullopt;
}
} // namespace

AuthCode::AuthCode(QWidget *parent, SignIn signIn)
    : QWidget(parent)
    , m_signIn(std::move(signIn))
{
    setObjectName(QStringLiteral("authCode"));
    // Tests the member, because the parameter has already been moved from.
    if (!m_signIn) {
        m_signIn = [](const QString &code, bool keep) { runGuarded(implementLogin(code, keep)); };
    }
    const auto &theme = MyThemes::of();

    auto *title = new QLabel(QStringLiteral("Informe seu código de acesso"));
    title->setObjectName(QStringLiteral("authCodeTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setFont(theme.subtitle1().font());
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, theme.subtitle1().color);
    title->setPalette(pal);

    // Glyph and tooltip are set for a hidden code. setObscureCode does not run during
    // construction, so the initial m_obscureCode has to agree with them.
    m_eye = new IconButton(MaterialIcons::visibility, 24, eyeGrey, 8);
    m_eye->setObjectName(QStringLiteral("eyeToggle"));
    m_eye->setToolTip(QStringLiteral("Mostrar código"));
    m_eye->setAccessibleName(m_eye->toolTip());
    connect(m_eye, &IconButton::clicked, this, [this] { setObscureCode(!m_obscureCode); });

    AuthTextField::Params field;
    field.keyboardType = AuthTextField::KeyboardType::Text;
    field.labelText = QStringLiteral("Código de acesso");
    field.suffix = m_eye;
    field.autofocus = false;
    field.obscureText = m_obscureCode;
    field.maxLength = 255;
    field.maxLines = 1;
    field.validator = &requiredField;
    field.onFieldSubmitted = [this](const QString &) { submit(); };
    field.fillColor = Qt::white;
    field.readOnly = false;
    m_field = new AuthTextField(std::move(field));
    m_field->setObjectName(QStringLiteral("accessCodeField"));

    // Starts from m_keepConnected and reports each change back through the callback, so the member
    // is up to date when submit reads it.
    m_keep = new KeepConnected(m_keepConnected, [this](bool value) { keepConnectedOnChanged(value); });

    ButtonBase::Params button;
    button.text = QStringLiteral("Validar código");
    button.onPressed = [this] {
        removeKeyboardFocus();
        submit();
    };
    button.width = ButtonBase::infinity;
    button.height = 45;
    button.color = theme.primaryColor();
    button.textColor = Qt::white;
    m_validate = new ButtonBase(std::move(button));
    m_validate->setObjectName(QStringLiteral("validateButton"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(10);
    column->addLayout(centred(m_field));
    column->addSpacing(5);
    column->addWidget(m_keep, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addLayout(centred(m_validate));
}

// The text as typed, which may have spaces around it; submit trims its own copy.
QString AuthCode::code() const
{
    return m_field->text();
}

void AuthCode::submit()
{
    // Validation runs requiredField, which clears the focus, so the focus can only be set after
    // it. An empty code ends here and the sign-in is not called.
    if (!m_field->validate())
        return;
    // The field holds the focus while the sign-in runs: its dialogs hand the focus back to
    // it, so after a refusal the operator can type the code again at once.
    m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    m_signIn(m_field->text().trimmed(), m_keepConnected);
}

// Changes the field and the eye together. With the code hidden, a click passes false: the text
// appears, the eye is crossed out and its tooltip offers to hide the code.
void AuthCode::setObscureCode(bool obscure)
{
    m_obscureCode = obscure;
    m_field->setObscureText(obscure);
    // Open eye while the code is hidden, crossed-out eye while it is shown.
    m_eye->setGlyph(obscure ? MaterialIcons::visibility : MaterialIcons::visibilityOff);
    m_eye->setToolTip(obscure ? QStringLiteral("Mostrar código") : QStringLiteral("Ocultar código"));
    // Copied from the tooltip so that a screen reader announces the same action.
    m_eye->setAccessibleName(m_eye->toolTip());
}

// Only records the choice; it takes effect at the next submit.
void AuthCode::keepConnectedOnChanged(bool value)
{
    m_keepConnected = value;
}
