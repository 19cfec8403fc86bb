#pragma once

#include <QWidget>

#include <functional>

class AuthTextField;
class ButtonBase;

// The value form of the "Novo pagamento" dialog: "Insira o valor", the money field (the
// mask keeps its text empty or "R$ 1.234,56") and "Confirmar". The field is checked only
// when the form is submitted ("Confirmar" or Enter): empty gives "Campo obrigatório.", and a
// negative or zero amount, which the shared mask lets through, gives "Valor inválido.".
class PaymentForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString requiredMessage = QStringLiteral("Campo obrigatório.");
    static inline const QString invalidMessage = QStringLiteral("Valor inválido.");

    // `onConfirm` receives the confirmed text; without it a confirmed value opens the
    // "/payment-page" route with a new payment of that value. `initialDigits` are typed
    // into the field through its mask as if the operator had typed them.
    explicit PaymentForm(std::function<void(const QString &)> onConfirm = {}, const QString &initialDigits = {},
                         QWidget *parent = nullptr);

    // Checks the field; if it is filled, closes the dialog and hands the value on.
    void onSubmit();

    [[nodiscard]] AuthTextField *valueField() const { return m_field; }
    [[nodiscard]] ButtonBase *confirmButton() const { return m_confirm; }

private:
    void resizeParts();

    std::function<void(const QString &)> m_onConfirm;
    AuthTextField *m_field;
    ButtonBase *m_confirm;
};
