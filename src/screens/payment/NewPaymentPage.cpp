/*
 * Runs the payment page as a loop between two views chosen by whether m_payment has a value. The
 * start view opens the form, the form's callback stores the value and calls rebuild(), and the
 * payment view's callback puts in an empty payment and calls rebuild() again. Only one view is
 * current at a time, and the pointers to the other view's widgets are null.
 */
#include "screens/payment/NewPaymentPage.h"

#include "navigation/Navigator.h"

#include "navigation/SettleFrame.h"
#include "screens/payment/PaymentForm.h"
#include "screens/payment/PaymentPage.h"
#include "server/ServerCall.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/dialogs/OpenDialog.h"
#include "ui/page/PageBaseStructure.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/IconLabel.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "ui/widgets/AuthTextField.h"

namespace {
std::shared_ptr<Payment> emptyPayment()
{
    auto payment = std::make_shared<Payment>();
    payment->value = QString();
    return payment;
}
} // namespace

NewPaymentPage::NewPaymentPage(QWidget *parent, Navigator *navigator)
    : QWidget(parent)
    , m_payment(emptyPayment())
{
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("newPaymentPage"));
    // The charge goes out through a library start-up does not load: it is readied while
    // the operator types the value.
    ServerCall::preloadChangeTransport();
    // Not a Tab stop of its own: keys reach it from its button, which has the focus.
    setFocusPolicy(Qt::NoFocus);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    rebuild();
}

ButtonBase *NewPaymentPage::newPaymentButton() const
{
    return m_button;
}

PaymentPage *NewPaymentPage::paymentView() const
{
    return m_paymentView;
}

// Replaces the current view with the one the payment calls for. The pointers are cleared first,
// because only the branch taken sets its own again and the key, show and resize handlers use
// m_button to tell whether the start view is up.
void NewPaymentPage::rebuild()
{
    retireWidget(m_view);
    m_button = nullptr;
    m_icon = nullptr;
    m_paymentView = nullptr;

    // A missing value and an empty one both mean that there is nothing to charge yet.
    if (m_payment->value.value_or(QString()).isEmpty()) {
        m_view = startView();
    } else {
        m_paymentView = new PaymentPage(
            m_payment,
            [this] {
                // Must come before rebuild(), which would otherwise see the old value and show the
                // payment view again. A new object is made rather than the old one cleared, so
                // whoever still shares the old payment keeps its data.
                m_payment = emptyPayment();
                rebuild();
            },
            nullptr, Navigator::of(this));
        m_view = m_paymentView;
    }
    layout()->addWidget(m_view);
    if (isVisible()) {
        m_view->show(); // now, not on the next turn of the event loop, so that it is laid out now
        settleFrame();
    }
    // During construction the page is not visible yet; showEvent() gives the focus then.
    if (m_button && isVisible())
        m_button->setFocus(Qt::OtherFocusReason);
}

QWidget *NewPaymentPage::startView()
{
    const auto &theme = MyThemes::of();
    auto *icon = new IconLabel(MaterialIcons::qrCode, 32, Qt::white);
    icon->setObjectName(QStringLiteral("newPaymentIcon"));
    m_icon = icon;
    m_button = new ButtonBase({
        .text = QStringLiteral("Novo\npagamento"),
        .onPressed = [this] { openForm(); },
        .topContent = icon,
        .width = 150,
        .height = 150,
        .color = theme.primaryColor(),
        .textColor = Qt::white,
        .elevation = 15,
        .maxLines = 2,
        .borderRadius = BorderRadius::all(15),
    });
    m_button->setObjectName(QStringLiteral("newPaymentButton"));
    m_button->setAccessibleName(QStringLiteral("Novo pagamento"));

    auto *centre = new QWidget;
    auto *box = new QVBoxLayout(centre);
    box->addStretch(1);
    box->addWidget(m_button, 0, Qt::AlignHCenter);
    box->addStretch(1);

    auto *frame = new PageBaseStructure({
        .title = QStringLiteral("Pagamento"),
        .body = centre,
        .showBack = false,
    });
    frame->setObjectName(QStringLiteral("newPaymentStart"));
    new WindowResizeWatcher(frame, [this] { resizeButton(); });
    // Replaces the 150 x 150 given above at once, without waiting for the first window resize.
    resizeButton();
    return frame;
}

void NewPaymentPage::resizeButton()
{
    if (!m_button)
        return;
    // 20 % of the window's height wide and 33 % of its width high, within the button's own
    // limits (500 wide, 150 high with content above the label).
    const double w = ScreenSize::getDeviceWidth(this);
    // For a 1280 x 720 window the width is 720 * 0.20 = 144, the height 1280 * 0.33 = 422.4 cut to
    // 150, and the icon (144 - 16) * 0.30 = 38.4, rounded to 38. The icon never goes below 8, even
    // when the width is under 16 and the product turns negative.
    const double h = ScreenSize::getDeviceHeight(this);
    const int width = int(std::lround(std::clamp(h * 0.20, 0.0, 500.0)));
    const int height = int(std::lround(std::clamp(w * 0.33, 0.0, 150.0)));
    m_button->setFixedSize(width, height);
    if (m_icon)
        m_icon->setPixelSize(std::max(8, int(std::lround((width - 16) * 0.30))));
}

void NewPaymentPage::openForm(const QString &digits)
{
    // The callback holds a guarded pointer because the page may be gone by the time the form is
    // confirmed. The value goes to the payment the page holds at that moment.
    auto *form = new PaymentForm(
        [self = QPointer<NewPaymentPage>(this)](const QString &value) {
            if (!self)
                return;
            self->m_payment->value = value;
            self->rebuild();
        },
        digits);
    openDialog(form, QStringLiteral("Novo pagamento"));
    // Ready to type, with the cursor after what is already there.
    QLineEdit *edit = form->valueField()->lineEdit();
    edit->setFocus(Qt::OtherFocusReason);
    // Moves the cursor without selecting, so the next digit typed follows the first one instead of
    // replacing it.
    edit->end(false);
}

void NewPaymentPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_button) {
        // After the side menu that chose this page has taken its click.
        QTimer::singleShot(0, m_button, [button = m_button] {
            if (button && button->isVisible())
                button->setFocus(Qt::OtherFocusReason);
        });
    }
}

void NewPaymentPage::keyPressEvent(QKeyEvent *event)
{
    if (m_button && event->modifiers().testFlag(Qt::ControlModifier) == false) {
        const QString text = event->text();
        // Tests the typed character rather than the key code, so the numeric keypad works too.
        // Only 0 to 9 pass, not the digits of other scripts.
        if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
            guardedCall([this, text] { openForm(text); });
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            guardedCall([this] { openForm(); });
            event->accept();
            return;
        }
    }
    // Keys with Ctrl, other keys and everything typed while the payment view is up take the
    // default path.
    QWidget::keyPressEvent(event);
}
