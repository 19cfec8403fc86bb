// The printer icon of the payment view, pressed on a new charge made at the sandbox: the
// receipt handed to the print service is the charge on screen.
#include "GuiHost.h"
#include "PdfProbe.h"
#include "TestEnvironment.h"

#include "platform/PlatformServices.h"
#include "platform/RecordingPrintService.h"
#include "qrcode/QrCodeText.h"
#include "sandbox/QrImage.h"
#include "sandbox/SandboxServer.h"
#include "screens/payment/PaymentConfirmed.h"
#include "screens/payment/PaymentPage.h"
#include "screens/payment/ReceiptPrintButton.h"
#include "server/ServerSettings.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/ButtonBase.h"

#include <QApplication>
#include <QBuffer>
#include <QHash>
#include <QTest>

namespace {
const QString kPixPath = QStringLiteral("/api/pix-app");

std::optional<QByteArray> decodeQr(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return sandbox::QrImage::decode(png);
}

// The commonest colour of a picture that is neither near white nor near black: the tint of
// the value label's box.
QColor tint(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (c.lightness() > 20 && c.lightness() < 235 && c.saturation() > 30)
                ++counts[c.rgb()];
        }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            best = it.key(), most = it.value();
    return most ? QColor(best) : QColor();
}
} // namespace

class TestReceiptPrintButton : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<sandbox::SandboxServer> m_server;
    std::unique_ptr<GuiHost> m_host;
    PlatformServices m_services;
    RecordingPrintService *m_printer = nullptr;

    PaymentPage *openNewCharge(std::shared_ptr<Payment> payment = {})
    {
        // The view asks for the charge as it is made, with the signed-in code: host first.
        m_host = std::make_unique<GuiHost>(QSize(800, 600));
        m_host->user().accessCode = QStringLiteral("PADARIA123");
        m_host->user().posName = QStringLiteral("Padaria Pão Dourado");
        m_host->user().tradeName = QStringLiteral("Pão Dourado Ltda.");
        m_host->navigator()->setServices(&m_services);
        if (!payment) {
            payment = std::make_shared<Payment>();
            payment->value = QStringLiteral("R$\u00A012,50");
        }
        auto *view = new PaymentPage(payment);
        m_host->setPage(view);
        return m_host->show() ? view : nullptr;
    }
    QByteArray printedReceipt()
    {
        if (m_printer->jobs().size() != 1 || m_printer->jobs().first().layouts.size() != 1)
            return {};
        return m_printer->jobs().first().layouts.first().pdf;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        registerApplicationFonts();
        m_server = std::make_unique<sandbox::SandboxServer>();
        QVERIFY(m_server->start());
        ServerSettings::setCurrent({m_server->address(), {m_server->certificate()}});
    }
    void init()
    {
        auto printer = std::make_unique<RecordingPrintService>();
        m_printer = printer.get();
        m_services.printService = std::move(printer);
    }
    void cleanup()
    {
        m_host.reset();
        m_services.printService.reset();
        m_server->clearScripts();
    }

    void printsTheChargeOnScreen()
    {
        PaymentPage *view = openNewCharge();
        QVERIFY(view);
        QTRY_COMPARE(view->result()->view(), FutureBuilderRespost::View::Child);
        const Payment charge = *view->payment();
        QVERIFY(charge.qrCodeBase64 && charge.linkPayment);
        const QColor valueTint = tint(view->valueLabelArea()->grab().toImage());
        QVERIFY(valueTint.isValid());

        QVERIFY(view->printButton()->isVisible());
        QTest::mouseClick(view->printButton(), Qt::LeftButton);
        QTRY_COMPARE(m_printer->openJobs(), 0);
        QTRY_COMPARE(m_host->navigator()->dialogCount(), 0);

        const PdfProbe pdf(printedReceipt());
        QCOMPARE(pdf.pageCount(), 1);
        QVERIFY(pdf.text(0).contains(*charge.linkPayment));
        const QImage page = pdf.render(0, 2);
        const auto onScreen = sandbox::QrImage::decode(QByteArray::fromBase64(charge.qrCodeBase64->toLatin1()));
        QVERIFY(onScreen);
        QCOMPARE(decodeQr(page), onScreen);
        // The value label, captured from the screen, under the link.
        const QRect value = PdfProbe::bounds(page, [valueTint](const QColor &c) {
            return qAbs(c.red() - valueTint.red()) < 12 && qAbs(c.green() - valueTint.green()) < 12 &&
                   qAbs(c.blue() - valueTint.blue()) < 12;
        });
        QVERIFY(!value.isEmpty());
        QVERIFY(value.top() / 2.0 > 15 + 360);
        // The label itself fills its 80 x 60 point box, not the view's width around it.
        QVERIFY2(value.width() / 2.0 > 40, qPrintable(QString::number(value.width() / 2.0)));
    }

    // The icon is there while the charge is still being made: the receipt then has no QR
    // code nor link yet, but prints.
    void printsWhileTheChargeIsBeingMade()
    {
        sandbox::ScriptedAnswer slow;
        slow.delayMs = 600000;
        slow.body = R"({"payment_id":1})";
        m_server->scriptNext(kPixPath, slow);
        PaymentPage *view = openNewCharge();
        QVERIFY(view);
        QCOMPARE(view->result()->view(), FutureBuilderRespost::View::Loading);
        QTRY_VERIFY(view->printButton()->isVisible());
        QTest::mouseClick(view->printButton(), Qt::LeftButton);
        QTRY_COMPARE(m_printer->openJobs(), 0);
        QTRY_COMPARE(m_host->navigator()->dialogCount(), 0);
        const PdfProbe pdf(printedReceipt());
        QCOMPARE(pdf.pageCount(), 1);
        QVERIFY(pdf.text(0).contains(QStringLiteral("QR Code indisponível")));
    }
    // "Imprimir comprovante" under "OK" on a paid charge: found paid on screen, or opened
    // from the history. The customer's receipt names the point of sale and the charge; the
    // QR code is drawn from the code the screen read from the picture, not from the picture.
    void printsTheCustomersReceipt_data()
    {
        QTest::addColumn<bool>("foundPaid");
        QTest::newRow("found paid") << true;
        QTest::newRow("opened from the history") << false;
    }
    void printsTheCustomersReceipt()
    {
        QFETCH(bool, foundPaid);
        PaymentPage *view = nullptr;
        if (foundPaid) {
            view = openNewCharge();
            QVERIFY(view);
            QTRY_COMPARE(view->result()->view(), FutureBuilderRespost::View::Child);
            view->onPaymentFinished();
        } else {
            auto paid = std::make_shared<Payment>();
            paid->id = 1044;
            paid->status = QStringLiteral("approved");
            paid->value = QStringLiteral("R$\u00A025,90");
            paid->createdAt = QDateTime(QDate(2026, 12, 13), QTime(14, 5));
            view = openNewCharge(paid);
            QVERIFY(view);
        }
        auto *confirmed = view->findChild<PaymentConfirmed *>();
        QVERIFY(confirmed && confirmed->printButton());
        QTRY_VERIFY(confirmed->printButton()->isVisible());
        QCOMPARE(confirmed->printButton()->text(), QStringLiteral("Imprimir comprovante"));
        // Under "OK", after it in the keyboard's order; "OK" keeps the focus of a charge found paid.
        QVERIFY(confirmed->printButton()->y() > confirmed->okButton()->y());
        if (foundPaid)
            QTRY_VERIFY(confirmed->okButton()->hasFocus());
        else
            confirmed->okButton()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(confirmed->printButton()->hasFocus());
        QVERIFY(!view->printButton()->isVisible());

        QTest::mouseClick(confirmed->printButton(), Qt::LeftButton);
        QTRY_COMPARE(m_printer->jobs().size(), 1);
        QTRY_COMPARE(m_printer->openJobs(), 0);
        QTRY_COMPARE(m_host->navigator()->dialogCount(), 0);
        QCOMPARE(m_printer->jobs().first().request.name, QStringLiteral("Document"));
        const QByteArray bytes = printedReceipt();
        const PdfProbe pdf(bytes);
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = squeezed(pdf.text(0));
        for (const QString &line :
             {QStringLiteral("Padaria Pão Dourado"), QStringLiteral("Pão Dourado Ltda."),
              QStringLiteral("Comprovante de pagamento Pix"), QStringLiteral("Número: %1").arg(*view->payment()->id),
              QStringLiteral("Status: Aprovado")})
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" in ") + text));
        QVERIFY(!text.contains(QStringLiteral("Não informada")));
        if (foundPaid) {
            const Payment &charge = *view->payment();
            QVERIFY(charge.pixCode && !charge.pixCode->isEmpty());
            QVERIFY(!bytes.contains("/Subtype /Image"));
            QCOMPARE(readQrCodeText(pdf.render(0, 3)), charge.pixCode);
        }
    }
};

QTEST_MAIN(TestReceiptPrintButton)
#include "tst_ReceiptPrintButton.moc"
