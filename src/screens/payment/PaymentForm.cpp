/*
 * Takes the amount for a new charge and hands it on as the masked text, never as a number. Typed
 * input passes through the two shared formatters, and the validator judges the result when
 * onSubmit() runs. That method then closes the dialog and gives the text either to the callback
 * or, in a new payment, to the payment route.
 */
#include "screens/payment/PaymentForm.h"

#include "format/DigitLimit.h"
#include "format/MoneyMask.h"
#include "model/Payment.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "ui/page/TapToUnfocus.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/ShrinkLabel.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// A shared_ptr normally deletes its object when the last copy goes. The empty deleter prevents
// that here, so the formatter must outlive each pointer made from it.
std::shared_ptr<InputFormatter> borrowed(InputFormatter &formatter)
{
    // The formatters live for the whole run; the field only borrows them.
    return std::shared_ptr<InputFormatter>(&formatter, [](InputFormatter *) {});
}
} // namespace

PaymentForm::PaymentForm(std::function<void(const QString &)> onConfirm, const QString &initialDigits, QWidget *parent)
    : QWidget(parent)
    , m_onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("paymentForm"));
    const auto &theme = MyThemes::of();

    auto *title = new ShrinkLabel(QStringLiteral("Insira o valor"), theme.subtitle1());
    title->setObjectName(QStringLiteral("paymentFormTitle"));
    title->setMaxLines(0);

    AuthTextField::Params field;
    field.keyboardType = AuthTextField::KeyboardType::Number;
    field.hintText = QStringLiteral("R$");
    field.fillColor = Qt::white;
    field.inputFormatters = {borrowed(moneyDigitLimit()), borrowed(valueMask())};
    field.validator = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return requiredMessage;
        // The charge is sent as digits alone: a minus sign would be dropped on the way and
        // the customer asked for the positive amount, so a charge is more than zero or none.
        const bool anyNonZero = std::any_of(text.cbegin(), text.cend(),
                                            [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
        // The text is searched, not converted to a number: "R$ 0,05" passes because of its 5,
        // while "R$ 0,00" has no digit from 1 to 9 and is refused.
        if (text.contains(QLatin1Char('-')) || !anyNonZero)
            return invalidMessage;
        return std::nullopt;
    };
    field.onFieldSubmitted = [this](const QString &) { onSubmit(); };
    m_field = new AuthTextField(std::move(field));
    m_field->setObjectName(QStringLiteral("paymentValueField"));
    m_field->lineEdit()->setAccessibleName(QStringLiteral("Valor do pagamento"));

    // Keeps the ASCII digits alone, so "R$ 12,50" becomes "1250" and a minus sign is lost. If no
    // digit is left, the field is not touched.
    QString digits;
    for (const QChar c : initialDigits)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (!digits.isEmpty())
        m_field->setText(MoneyMask::maskedAmount(digits, false));

    m_confirm = new ButtonBase({
        .text = QStringLiteral("Confirmar"),
        .onPressed = [this] { onSubmit(); },
        .width = 150,
        .height = 45,
        .color = theme.primaryColor(),
        .textColor = Qt::white,
    });
    m_confirm->setObjectName(QStringLiteral("paymentConfirmButton"));
    m_confirm->setAccessibleName(QStringLiteral("Confirmar"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(m_field);
    column->addSpacing(25);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and pushes the button to the end of the row.
    row->addStretch(1);
    row->addWidget(m_confirm);
    column->addLayout(row);

    TapToUnfocus::install(this);
    new WindowResizeWatcher(this, [this] { resizeParts(); });
    resizeParts();
}

void PaymentForm::resizeParts()
{
    const double w = ScreenSize::getDeviceWidth(this);
    // A width of 400 gives 120. At 500 the 30 % is exactly 150, so the button does not jump where
    // the fixed width takes over.
    m_confirm->setFixedWidth(int(std::lround(w > 500 ? 150.0 : w * 0.30)));
}

void PaymentForm::onSubmit()
{
    // A refused value ends here: the dialog stays open and nothing is handed on.
    if (!m_field->validate())
        return;
    // Only a focus inside this form is cleared; one elsewhere in the application is left alone.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Read before the dialog closes, as the steps after nav->back() use local values and no
    // members.
    const QString value = m_field->text();
    // Copies: closing the dialog schedules this form for deletion.
    const auto onConfirm = m_onConfirm;
    Navigator *nav = Navigator::of(this);
    // Going back comes before the value is handed on; in the other order it could close what the
    // callback or the new route has just opened.
    if (nav)
        nav->back();
    // A callback takes precedence over the route. With neither a callback nor a navigator, the
    // confirmed value goes nowhere.
    if (onConfirm) {
        onConfirm(value);
        return;
    }
    if (nav) {
        Payment payment;
        // Only the value is filled in: PaymentPage takes a payment without an id as a charge still
        // to be created.
        payment.value = value;
        nav->toNamed(RouteNames::payment, QVariant::fromValue(payment));
    }
}
