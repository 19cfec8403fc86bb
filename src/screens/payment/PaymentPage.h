#pragma once

#include "model/Payment.h"
#include "ui/page/FutureBuilderRespost.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ButtonBase;
class Navigator;
class PageBaseStructure;
class PaymentConfirmVerification;
class QrCodeImage;
class QVBoxLayout;
class ReceiptPrintButton;

// One charge on screen. A payment without id is created at the payment server once, when
// the view is made (the answer is written into the shared payment, so a view made again
// for it asks nothing); then the view shows the QR code, the value, the verification panel
// and "Compartilhar código", and once the charge is found paid, the confirmed view.
// A payment that comes with a status shows the not-paid view (or the confirmed one for
// "approved") and the verification button. The back arrow runs `onBack`; without one it
// closes the route the view is on.
class PaymentPage : public QWidget {
    Q_OBJECT
public:
    PaymentPage(std::shared_ptr<Payment> payment, std::function<void()> onBack = {}, QWidget *parent = nullptr,
                Navigator *navigator = nullptr);
    ~PaymentPage() override;

    static inline const QString pixCodeCopiedNotice = QStringLiteral("Código Pix copiado");

    // The charge was found paid: it is marked "approved" and the confirmed view replaces
    // the QR code, the panel, the share button and the print action.
    void onPaymentFinished();

    [[nodiscard]] const std::shared_ptr<Payment> &payment() const { return m_payment; }
    [[nodiscard]] PageBaseStructure *frame() const { return m_frame; }
    [[nodiscard]] FutureBuilderRespost *result() const { return m_result; }
    [[nodiscard]] ReceiptPrintButton *printButton() const { return m_print; }
    // The area around the value label that the receipt captures as a picture.
    [[nodiscard]] QWidget *valueLabelArea() const { return m_valueLabelArea; }
    [[nodiscard]] QrCodeImage *qrCode() const;
    [[nodiscard]] PaymentConfirmVerification *verification() const;
    [[nodiscard]] ButtonBase *shareButton() const;
    // "Copiar código Pix": only while the QR code holds a code that could be read.
    [[nodiscard]] ButtonBase *copyPixCodeButton() const;

    // The height of the QR code area for a window of `window` size: half the height when
    // the window is taller than wide, otherwise 60 %.
    static int qrAreaHeight(QSize window);

private:
    void rebuild();
    void requestEnded(const ResultSnapshot &snapshot);
    void resizeQrArea();
    void copyPixCode();
    // Tells the customer display what the view shows of a new charge.
    void publishToCustomer();

    // Sends the new charge; the answer is written into `payment`, whose view may be gone.
    static QCoro::Task<ResultSnapshot> createCharge(std::shared_ptr<Payment> payment, QString accessCode);
    static QCoro::Task<> shareLink(std::optional<QString> link, QPointer<Navigator> nav);

    std::shared_ptr<Payment> m_payment;
    std::function<void()> m_onBack;
    PageBaseStructure *m_frame = nullptr;
    FutureBuilderRespost *m_result = nullptr;
    ReceiptPrintButton *m_print = nullptr;
    QWidget *m_contentHost;
    QVBoxLayout *m_contentLayout;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_valueLabelArea;
    QPointer<QrCodeImage> m_qrCode;
    QPointer<PaymentConfirmVerification> m_verification;
    QPointer<ButtonBase> m_share;
    QPointer<ButtonBase> m_copyPixCode;
};
