#include "screens/payment/PaymentPage.h"

#include "model/User.h"
#include "navigation/Navigator.h"
#include "payments/PaymentController.h"
#include "payments/ReceiptController.h"
#include "platform/ClipboardShareService.h"
#include "platform/PlatformServices.h"
#include "screens/customer/CustomerFeed.h"
#include "screens/payment/PaymentConfirmVerification.h"
#include "screens/payment/PaymentConfirmed.h"
#include "screens/payment/PaymentNotMade.h"
#include "screens/payment/QrCodeImage.h"
#include "screens/payment/ReceiptPrintButton.h"
#include "screens/payment/ValueLabel.h"
#include "ui/dialogs/AlertMessage.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/dialogs/LoadingAlert.h"
#include "ui/page/PageAppBar.h"
#include "ui/widgets/IconButton.h"
#include "ui/page/PageBaseStructure.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/NoticeBanner.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString approved = QStringLiteral("approved");
} // namespace

PaymentPage::PaymentPage(std::shared_ptr<Payment> payment, std::function<void()> onBack, QWidget *parent,
                         Navigator *navigator)
    : QWidget(parent)
    , m_payment(payment ? std::move(payment) : std::make_shared<Payment>())
    , m_onBack(std::move(onBack))
    , m_contentHost(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_contentHost))
{
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("paymentPage"));
    // A new charge is sent first, so that the request runs on its thread while the page is
    // built. Its answer comes on a later turn of the event loop; one that ends at once (the
    // request could not be made) is held until the page exists.
    DeliveryHold untilBuilt(this);
    const bool known = m_payment->id.has_value();
    if (!known) {
        Navigator *nav = Navigator::of(this);
        const QString accessCode = nav ? nav->user().accessCode.value_or(QString()) : QString();
        QCoro::Task<ResultSnapshot> creation = createCharge(m_payment, accessCode);
        runFor(this, std::move(creation), &PaymentPage::requestEnded);
        CustomerFeed::current().chargeCreating(m_payment.get(), m_payment->value.value_or(QString()));
    }

    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_print = new ReceiptPrintButton(nullptr, m_payment);
    m_result = new FutureBuilderRespost(m_payment->id ? ResultSnapshot::none() : ResultSnapshot::waiting(), true,
                                        m_contentHost);
    m_frame = new PageBaseStructure({
        .title = QStringLiteral("Pagamento"),
        .body = m_result,
        .showBack = true,
        .action = m_print,
        .onBack = m_onBack,
    });
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_frame);
    m_print->refresh();

    new WindowResizeWatcher(this, [this] { resizeQrArea(); });

    // A charge opened from the history is left as a page is: Esc or Alt+Left do what the
    // back arrow does. A new charge is not left by a stray key.
    if (m_payment->status) {
        for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
            auto *key = new QShortcut(keys, this);
            key->setContext(Qt::WidgetWithChildrenShortcut);
            connect(key, &QShortcut::activated, this, [this] {
                Navigator *nav = Navigator::of(this);
                if (nav && nav->dialogCount() > 0)
                    return;
                if (QAbstractButton *back = m_frame->appBar()->backButton())
                    back->click();
            });
        }
    }

    untilBuilt.release();
    if (known)
        rebuild();
}

PaymentPage::~PaymentPage()
{
    CustomerFeed::current().chargeLeft(m_payment.get());
}

QCoro::Task<ResultSnapshot> PaymentPage::createCharge(std::shared_ptr<Payment> payment, QString accessCode)
{
    ResultSnapshot snapshot = ResultSnapshot::failed();
    try {
        const ResultMap result = co_await implementManager(accessCode, *payment);
        // Written into the shared payment whether or not the page still lives.
        if (result.success() && !payment->id)
            payment->takeCreatedCharge(result.data());
        snapshot = ResultSnapshot::of(result);
    } catch (...) {
        // An answer the view cannot use ends the request without a result: the error view
        // says so and the back arrow leaves it.
        snapshot = ResultSnapshot::failed();
    }
    co_return snapshot;
}

void PaymentPage::requestEnded(const ResultSnapshot &snapshot)
{
    m_result->setSnapshot(snapshot);
    if (m_result->view() == FutureBuilderRespost::View::Child)
        rebuild();
    else if (m_result->view() == FutureBuilderRespost::View::Error) {
        m_print->withdraw(); // a refused charge has nothing to print
        CustomerFeed::current().chargeLeft(m_payment.get());
    } else
        m_print->refresh();
}

QrCodeImage *PaymentPage::qrCode() const
{
    return m_qrCode;
}

PaymentConfirmVerification *PaymentPage::verification() const
{
    return m_verification;
}

ButtonBase *PaymentPage::shareButton() const
{
    return m_share;
}

ButtonBase *PaymentPage::copyPixCodeButton() const
{
    return m_copyPixCode;
}

int PaymentPage::qrAreaHeight(QSize window)
{
    const double fraction = window.height() > window.width() ? 0.5 : 0.6;
    return int(std::lround(window.height() * fraction));
}

void PaymentPage::resizeQrArea()
{
    if (!m_qrCode)
        return;
    const QSize window(int(ScreenSize::getDeviceWidth(this)), int(ScreenSize::getDeviceHeight(this)));
    m_qrCode->setFixedHeight(qrAreaHeight(window));
    m_qrCode->setMaximumWidth(500);
}

void PaymentPage::rebuild()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("paymentContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const Payment &payment = *m_payment;
    m_qrCode = nullptr;
    m_verification = nullptr;
    m_share = nullptr;
    m_copyPixCode = nullptr;

    if (!payment.status) {
        m_qrCode = new QrCodeImage(payment.qrCodeBase64);
        // Read once, here: the documents draw the code from this text.
        if (!m_qrCode->pixCode().isEmpty())
            m_payment->pixCode = m_qrCode->pixCode();
        if (m_qrCode->state() == QrCodeImage::State::Shown)
            m_qrCode->setAccessibleName(QStringLiteral("QR code Pix de ") + payment.value.value_or(QString()));
        column->addWidget(m_qrCode, 0, Qt::AlignHCenter);
        m_qrCode->setMinimumWidth(0);
        m_qrCode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        resizeQrArea();
    } else if (*payment.status == approved) {
        // The customer's receipt of the charge as it is now (paid, its Pix code read).
        column->addWidget(new PaymentConfirmed(
            m_onBack, [charge = m_payment] { runGuarded([paid = *charge] { return buildCustomerReceipt(paid); }); }));
    } else {
        column->addWidget(new PaymentNotMade);
    }

    column->addSpacing(10);
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("valueLabelArea"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(new ValueLabel(payment.value.value_or(QString())));
    column->addWidget(area);
    m_valueLabelArea = area;
    m_print->setValueLabelArea(area);

    if (payment.status != approved) {
        column->addSpacing(20);
        m_verification = new PaymentConfirmVerification(m_payment, [this] { onPaymentFinished(); });
        column->addWidget(m_verification);
        if (!payment.status) {
            column->addSpacing(15);
            m_share = new ButtonBase({
                .text = QStringLiteral("Compartilhar código"),
                .onPressed = [link = payment.linkPayment,
                              self = QPointer<PaymentPage>(this)] { runGuarded(shareLink(link, Navigator::of(self))); },
                .leadingIcon = new IconLabel(MaterialIcons::share, 22, Qt::white),
                .height = 45,
                .color = MyThemes::of().primaryColor(),
                .textColor = Qt::white,
            });
            m_share->setObjectName(QStringLiteral("shareButton"));
            m_share->setAccessibleName(QStringLiteral("Compartilhar código"));
            column->addWidget(m_share, 0, Qt::AlignHCenter);
            if (m_qrCode && !m_qrCode->pixCode().isEmpty()) {
                column->addSpacing(10);
                m_copyPixCode = new ButtonBase({
                    .text = QStringLiteral("Copiar código Pix"),
                    .onPressed =
                        [self = QPointer<PaymentPage>(this)] {
                            if (self)
                                self->copyPixCode();
                        },
                    .leadingIcon = new IconLabel(MaterialIcons::contentCopy, 22, MyThemes::of().primaryColor()),
                    .height = 45,
                    .color = Qt::white,
                    .textColor = MyThemes::of().primaryColor(),
                });
                m_copyPixCode->setObjectName(QStringLiteral("copyPixCodeButton"));
                m_copyPixCode->setAccessibleName(QStringLiteral("Copiar código Pix"));
                column->addWidget(m_copyPixCode, 0, Qt::AlignHCenter);
            }
        }
    }
    column->addStretch(1);

    m_contentLayout->addWidget(content);
    content->show(); // now, not on the next turn of the event loop, so that it is laid out now
    m_content = content;
    m_print->refresh();
    m_result->settleChild();
    publishToCustomer();
}

void PaymentPage::publishToCustomer()
{
    if (m_payment->status || !m_qrCode || !m_verification)
        return;
    CustomerFeed &feed = CustomerFeed::current();
    const void *charge = m_payment.get();
    const QString value = m_payment->value.value_or(QString());
    if (m_qrCode->state() != QrCodeImage::State::Shown) {
        // No picture to show the customer (yet): the value, as while it is created.
        feed.chargeCreating(charge, value);
        return;
    }
    feed.chargeShown(charge, value, m_qrCode->image(), m_qrCode->pixCode(), m_verification->clock(),
                     m_verification->checksEndAt());
    if (m_verification->showButton())
        feed.checksEnded(charge);
    connect(m_verification, &PaymentConfirmVerification::automaticChecksEnded, this,
            [charge] { CustomerFeed::current().checksEnded(charge); });
}

void PaymentPage::copyPixCode()
{
    if (!m_qrCode || m_qrCode->pixCode().isEmpty())
        return;
    ClipboardShareService::copyToClipboard(m_qrCode->pixCode());
    if (Navigator *nav = Navigator::of(this))
        NoticeBanner::show(nav->host(), pixCodeCopiedNotice);
}

void PaymentPage::onPaymentFinished()
{
    const bool shownToCustomer = !m_payment->status;
    m_payment->status = approved;
    // The server dates a charge only in its history: one made here is dated as found paid,
    // for its receipt.
    if (!m_payment->createdAt)
        m_payment->createdAt = QDateTime::currentDateTime();
    if (shownToCustomer)
        CustomerFeed::current().chargePaid(m_payment.get());
    rebuild();
    // Enter then takes the cashier to the next charge, unless a dialog has the keyboard.
    Navigator *nav = Navigator::of(this);
    if (auto *ok = m_content ? m_content->findChild<QWidget *>(QStringLiteral("confirmedOkButton")) : nullptr;
        ok && (!nav || nav->dialogCount() == 0))
        QMetaObject::invokeMethod(
            ok, [ok] { ok->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

QCoro::Task<> PaymentPage::shareLink(std::optional<QString> link, QPointer<Navigator> nav)
{
    if (!link || link->trimmed().isEmpty()) {
        co_await alertMessage(QStringLiteral("Link indisponível"),
                              QStringLiteral("Esta cobrança não tem link de pagamento para compartilhar."));
        co_return;
    }
    ShareService *share = nav && nav->services() ? nav->services()->share.get() : nullptr;
    if (!share) {
        co_await alertMessage(QStringLiteral("Não foi possível compartilhar o link."));
        co_return;
    }
    LoadingDialog loading = loadingAlert(QStringLiteral("Carregando..."));
    co_await share->shareText(*link);
    // Only this flow's own waiting dialog is closed: an automatic check may have closed
    // it already, and going back then would leave the screen.
    loading.close();
}
