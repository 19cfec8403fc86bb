/*
 * Runs the flows that print a payment receipt, a statement of payments and a customer's receipt,
 * and checks the pages and dialogs they leave. A test makes up charges, hands a flow to start()
 * and waits on the flag it returns while the event loop turns. The flows print through the
 * services set on the navigator, where a RecordingPrintService keeps the jobs and their layouts
 * for PdfProbe to read back. What shapes a job (paper formats, failure, hold) is set on the
 * recorder before the flow starts. init() and cleanup() replace the window and the recorder around
 * each test, so recorded jobs do not carry over.
 */
#include "DialogProbe.h"
#include "GuiHost.h"
#include "PdfProbe.h"

#include "format/WordFormat.h"
#include "navigation/FlowRunner.h"
#include "payments/PaymentDocuments.h"
#include "payments/ReceiptController.h"
#include "platform/PlatformServices.h"
#include "platform/RecordingPrintService.h"
#include "sandbox/QrImage.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/NoticeBanner.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QBuffer>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {
const QString kLink = QStringLiteral("https://127.0.0.1:8443/pay/42");
const QByteArray kBrCode = "00020126450014br.gov.bcb.pix0123padaria@example.com.br5204000053039865406"
                           "1234.505802BR5907Padaria6009Sao Paulo62110507TARVO426304ABCD";

// A charge still to be paid: it has a QR picture and a link, but no status or creation date. The
// picture really encodes kBrCode, so a test can decode the printed page and compare.
Payment newCharge()
{
    Payment p;
    p.id = 42;
    p.value = QStringLiteral("R$\u00A01.234,50");
    p.qrCodeBase64 = QString::fromLatin1(sandbox::QrImage::png(kBrCode).toBase64());
    p.linkPayment = kLink;
    return p;
}

// Made-up paid charges, newest first: ids count up from 1, values rise by 1 from 12.5, and each is
// a day older than the one before. With count 3 the dates are 13, 12 and 11 December 2024, all at
// 14:05.
QList<Payment> approvedCharges(int count)
{
    QList<Payment> list;
    for (int i = 0; i < count; ++i) {
        Payment p;
        p.id = i + 1;
        p.status = QStringLiteral("approved");
        p.value = WordFormat::getFormatedMoney(QString::number(12.5 + i));
        p.createdAt = QDateTime(QDate(2024, 12, 13), QTime(14, 5)).addDays(-i);
        list << p;
    }
    return list;
}

// How many charges fit in a statement on that paper.
int fittingOn(const PageFormat &format)
{
    // Only the exception tells the limit, so the charges asked for must be more than any paper
    // tried here can hold. If all 500 fitted, the result would be -1, which statementTooLong()
    // rejects.
    try {
        (void)PaymentDocuments::statement(approvedCharges(500), format);
    } catch (const StatementTooLong &e) {
        return e.fitting();
    }
    return -1;
}

// Sets the flag only after the flow has run to its end; a flow that throws leaves it false. Both
// parameters are taken by value so that the coroutine keeps them alive across its suspensions.
QCoro::Task<> track(QCoro::Task<> flow, std::shared_ptr<bool> done)
{
    co_await std::move(flow);
    *done = true;
}

// Starts the flow without waiting for it. The flag is shared with the coroutine because a failed
// check returns from the test early, perhaps while the flow is still running.
std::shared_ptr<bool> start(QCoro::Task<> flow)
{
    auto done = std::make_shared<bool>(false);
    runGuarded(track(std::move(flow), done));
    return done;
}

// Background of the value label, a strong pink that can be told from the black and white of a
// printed page.
const QColor kValueColour(0xE0, 0x40, 0xC0);
} // namespace

// One window and one recording print service per test, with the helpers that start flows and list
// dialogs.
class TestReceiptFlows : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiHost> m_host;
    // The navigator is given a pointer to this, so it has to outlive m_host; cleanup() sees to the
    // order.
    PlatformServices m_services;
    // Not owned: points into m_services.printService, and is valid only as long as that service is
    // there.
    RecordingPrintService *m_printer = nullptr;
    QPointer<QLabel> m_valueArea;

    // Object names of the open dialogs' cards, in the navigator's order. An overlay without a card
    // gives an empty name instead of being skipped, so the size is still the number of dialogs.
    [[nodiscard]] QStringList openDialogs() const
    {
        QStringList names;
        for (DialogOverlay *d : m_host->navigator()->dialogs())
            names << (d->card() ? d->card()->objectName() : QString());
        return names;
    }
    QCoro::Task<> receipt() { return buildPaymentReceipt(QPointer<QWidget>(m_valueArea.data()), newCharge()); }
    // One of the three print flows, by name.
    QCoro::Task<> print(const QString &document)
    {
        if (document == QStringLiteral("statement"))
            return buildPaymentComprovant(approvedCharges(3));
        if (document == QStringLiteral("customer's receipt"))
            return buildCustomerReceipt(approvedCharges(1).first());
        // Any other name ends up here too, so a misspelt row would quietly test the receipt.
        return receipt();
    }

private Q_SLOTS:
    void initTestCase() { registerApplicationFonts(); }

    void init()
    {
        m_host = std::make_unique<GuiHost>();
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        m_valueArea = new QLabel(QStringLiteral("Valor:\nR$ 1.234,50"));
        // The colour goes in as text, "#e040c0", the same value receiptJob() later looks for on
        // the page.
        m_valueArea->setStyleSheet(QStringLiteral("background: %1; padding: 12px;").arg(kValueColour.name()));
        column->addWidget(m_valueArea, 0, Qt::AlignCenter);
        m_host->setPage(page);
        auto printer = std::make_unique<RecordingPrintService>();
        // Taken before the move, which leaves the local pointer empty.
        m_printer = printer.get();
        m_services.printService = std::move(printer);
        m_host->navigator()->setServices(&m_services);
        QVERIFY(m_host->show());
    }
    void cleanup()
    {
        // The window goes first, while the services its navigator points to still exist.
        m_host.reset();
        m_services = {};
    }

    void receiptJob()
    {
        // Two formats make the recorder ask for two layouts within one job, as when the paper is
        // changed in a print dialog.
        m_printer->setFormats(QList<PageFormat>{PageFormat::a4(), PageFormat::letter()});
        const auto done = start(receipt());
        QTRY_VERIFY(*done);
        QCOMPARE(m_printer->jobs().size(), 1);
        const auto &job = m_printer->jobs().first();
        QVERIFY(job.over);
        QCOMPARE(job.request.name, QStringLiteral("Document"));
        QCOMPARE(job.request.format, PageFormat::a4());
        QVERIFY(job.request.dynamicLayout);
        QCOMPARE(job.layouts.size(), 2);
        for (const auto &layout : job.layouts) {
            const PdfProbe pdf(layout.pdf);
            QCOMPARE(pdf.pageCount(), 1);
            QVERIFY(qAbs(pdf.pageSize(0).width() - layout.format.width) < 0.01);
            QVERIFY(qAbs(pdf.pageSize(0).height() - layout.format.height) < 0.01);
            QVERIFY(pdf.text(0).contains(kLink));
            const QImage page = pdf.render(0, 2);
            // The QR code reads back, and the value label was captured from the screen.
            QByteArray png;
            QBuffer buffer(&png);
            // The decoder takes the bytes of a PNG, not a QImage, so the rendered page is encoded
            // in memory first.
            buffer.open(QIODevice::WriteOnly);
            page.save(&buffer, "PNG");
            QCOMPARE(sandbox::QrImage::decode(png), std::optional<QByteArray>(kBrCode));
            const QRect value = PdfProbe::bounds(page, [](const QColor &c) {
                // Rendering may shift a colour slightly, so each channel may be off by up to 19:
                // red 224 accepts 205 to 243.
                return qAbs(c.red() - kValueColour.red()) < 20 && qAbs(c.green() - kValueColour.green()) < 20 &&
                       qAbs(c.blue() - kValueColour.blue()) < 20;
            });
            QVERIFY(!value.isEmpty());
        }
        QVERIFY(openDialogs().isEmpty());
    }

    void statementJob()
    {
        m_printer->setFormats(QList<PageFormat>{PageFormat::a4(), PageFormat::letter()});
        const auto done = start(buildPaymentComprovant(approvedCharges(12)));
        QTRY_VERIFY(*done);
        QCOMPARE(m_printer->jobs().size(), 1);
        const auto &job = m_printer->jobs().first();
        QCOMPARE(job.request.name, QStringLiteral("Document"));
        QCOMPARE(job.request.format, PageFormat::a4());
        QCOMPARE(job.layouts.size(), 2);
        for (const auto &layout : job.layouts) {
            const PdfProbe pdf(layout.pdf);
            // Twelve charges have to run over one page on both papers, otherwise the heading check
            // below would say nothing about later pages.
            QVERIFY(pdf.pageCount() >= 2);
            for (int page = 0; page < pdf.pageCount(); ++page) {
                QVERIFY(qAbs(pdf.pageSize(page).width() - layout.format.width) < 0.01);
                QVERIFY(pdf.text(page).startsWith(QStringLiteral("Comprovantes de pagamentos")));
            }
            // The date of the first charge, id 1, spelled out in Portuguese.
            QVERIFY(pdf.allText().contains(QStringLiteral("Sexta-feira, 13 de dezembro de 2024 - 14:05")));
        }
        QVERIFY(openDialogs().isEmpty());
    }

    // However the job ends, the loading dialog does not stay behind; a failure is explained.
    void loadingDialogGone_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("asksForLayout");
        QTest::addColumn<QString>("failure");
        // Three documents by four endings give twelve rows; an empty failure text stands for a job
        // that succeeds.
        for (const char *doc : {"receipt", "statement", "customer's receipt"}) {
            QTest::addRow("%s, laid out", doc) << doc << true << QString();
            QTest::addRow("%s, never laid out", doc) << doc << false << QString();
            QTest::addRow("%s, failed", doc) << doc << true << QStringLiteral("A impressora está desligada.");
            QTest::addRow("%s, failed before any layout", doc)
                << doc << false << QStringLiteral("O sistema de impressão não respondeu.");
        }
    }
    void loadingDialogGone()
    {
        QFETCH(QString, document);
        QFETCH(bool, asksForLayout);
        QFETCH(QString, failure);
        // With no formats the recorder asks for no layout, so the job ends without the document
        // having been drawn.
        if (!asksForLayout)
            m_printer->setFormats(QList<PageFormat>{});
        if (!failure.isEmpty())
            m_printer->setFailure(failure);

        const auto done = start(print(document));
        QTRY_VERIFY(*done);
        // The flag alone is not enough: the receipt flow can be done while its job is still open.
        QTRY_COMPARE(m_printer->openJobs(), 0);
        QCOMPARE(m_printer->jobs().size(), 1);
        QCOMPARE(m_printer->jobs().first().layouts.size(), asksForLayout ? 1 : 0);
        if (failure.isEmpty()) {
            QTRY_VERIFY(openDialogs().isEmpty());
        } else {
            // Comparing the whole list also shows that the loading dialog is gone, not merely
            // covered by the alert.
            QTRY_COMPARE(openDialogs(), QStringList{QStringLiteral("alertDialog")});
            QCOMPARE(dialogText(*m_host->navigator(), "alertTitle"), QStringLiteral("Não foi possível imprimir"));
            QCOMPARE(dialogText(*m_host->navigator(), "alertSubtitle"), failure);
        }
    }

    // Once the operator saved the document, the window says where.
    void savedNotice_data()
    {
        QTest::addColumn<QString>("document");
        for (const char *doc : {"receipt", "statement", "customer's receipt"})
            QTest::newRow(doc) << doc;
    }
    void savedNotice()
    {
        QFETCH(QString, document);
        const auto done = start(print(document));
        QTRY_VERIFY(*done);
        QTRY_COMPARE(m_printer->openJobs(), 0);
        const auto &job = m_printer->jobs().first();
        QVERIFY(job.request.saved);
        // The test plays the print service's part here, calling the callback the flow put in the
        // request.
        job.request.saved(QStringLiteral("/home/caixa/Documentos/comprovante.pdf"));
        auto *notice = m_host->navigator()->host()->findChild<NoticeBanner *>();
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("PDF salvo em /home/caixa/Documentos/comprovante.pdf"));
    }

    // The loading dialog closes at the first layout, or else when the job ends. The receipt
    // flow returns once the job has started; the statement flow when it is over.
    void whileTheJobIsOpen_data()
    {
        QTest::addColumn<bool>("statement");
        QTest::addColumn<bool>("asksForLayout");
        for (const bool statement : {false, true}) {
            const char *doc = statement ? "statement" : "receipt";
            QTest::addRow("%s, laid out", doc) << statement << true;
            QTest::addRow("%s, not laid out", doc) << statement << false;
        }
    }
    void whileTheJobIsOpen()
    {
        QFETCH(bool, statement);
        QFETCH(bool, asksForLayout);
        // The held job stays open until release(), which gives the checks below a moment to look
        // at.
        m_printer->setHold(true);
        if (!asksForLayout)
            m_printer->setFormats(QList<PageFormat>{});

        const auto done = start(statement ? buildPaymentComprovant(approvedCharges(3)) : receipt());
        QTRY_COMPARE(m_printer->jobs().size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_printer->openJobs(), 1);
        // Done for the receipt, not yet for the statement, although both jobs are open.
        QCOMPARE(*done, !statement);
        QCOMPARE(openDialogs(), asksForLayout ? QStringList() : QStringList{QStringLiteral("loadingDialog")});

        m_printer->release();
        QTRY_VERIFY(*done);
        QTRY_COMPARE(m_printer->openJobs(), 0);
        QTRY_VERIFY(openDialogs().isEmpty());
    }

    // A flow closes its own loading dialog, never another dialog that happens to be on top,
    // and never a loading dialog another flow opened after its own was closed.
    void closesOnlyItsOwnLoadingDialog()
    {
        m_printer->setHold(true);
        m_printer->setFormats(QList<PageFormat>{});
        start(receipt());
        QTRY_COMPARE(openDialogs(), QStringList{QStringLiteral("loadingDialog")});
        runDetached(alertMessage(QStringLiteral("Outro aviso")), {});
        QTRY_COMPARE(openDialogs().size(), 2);
        m_printer->release();
        QTRY_COMPARE(openDialogs(), QStringList{QStringLiteral("alertDialog")});
        QCOMPARE(dialogText(*m_host->navigator(), "alertTitle"), QStringLiteral("Outro aviso"));
        m_host->navigator()->back();

        // Someone else went back over the receipt's loading dialog and opened their own.
        start(receipt());
        QTRY_COMPARE(openDialogs(), QStringList{QStringLiteral("loadingDialog")});
        m_host->navigator()->back();
        // The result is released at once; the dialog is expected to stay open to the end of the
        // test.
        loadingAlert(QStringLiteral("Verificando...")).release();
        DialogOverlay *theirs = m_host->navigator()->topDialog();
        m_printer->release();
        QTRY_COMPARE(m_printer->openJobs(), 0);
        // Gives a late close by the receipt flow its chance to happen before the dialogs are
        // compared.
        QCoreApplication::processEvents();
        // Compared by pointer, since both loading dialogs would show the same object name.
        QCOMPARE(m_host->navigator()->dialogs(), QList<DialogOverlay *>{theirs});
    }

    void statementTooLong()
    {
        // Measured rather than written down, so a change to the statement's layout does not break
        // the test. One charge more than this must be refused before any job is made.
        const int fitting = fittingOn(PageFormat::a4());
        QVERIFY(fitting > 0);
        const auto done = start(buildPaymentComprovant(approvedCharges(fitting + 1)));
        QTRY_VERIFY(*done);
        QVERIFY(m_printer->jobs().isEmpty());
        QTRY_COMPARE(openDialogs(), QStringList{QStringLiteral("alertDialog")});
        QCOMPARE(dialogText(*m_host->navigator(), "alertTitle"), QStringLiteral("Comprovantes demais para imprimir"));
        const QString text = dialogText(*m_host->navigator(), "alertSubtitle");
        QVERIFY2(text.contains(QStringLiteral("cabem %1 pagamentos").arg(fitting)), qPrintable(text));
        QVERIFY(text.contains(QString::number(fitting + 1)));
    }

    // Fits on A4 but not once the operator turns the paper.
    void statementTooLongOnAnotherPaper()
    {
        const int onA4 = fittingOn(PageFormat::a4());
        const int onLandscape = fittingOn(PageFormat::a4().landscape());
        // The rest depends on this: a statement that just fills A4 has to be too long for
        // landscape.
        QVERIFY(onLandscape < onA4);
        m_printer->setFormats(QList<PageFormat>{PageFormat::a4(), PageFormat::a4().landscape()});
        const auto done = start(buildPaymentComprovant(approvedCharges(onA4)));
        QTRY_VERIFY(*done);
        // Only the A4 layout is recorded; the landscape one fails and ends the job.
        QCOMPARE(m_printer->jobs().first().layouts.size(), 1);
        QVERIFY(m_printer->jobs().first().over);
        QTRY_COMPARE(openDialogs(), QStringList{QStringLiteral("alertDialog")});
        QVERIFY(dialogText(*m_host->navigator(), "alertSubtitle")
                    .contains(QStringLiteral("cabem %1 pagamentos").arg(onLandscape)));
    }

    void withoutPrintService()
    {
        // This destroys the recorder as well, so m_printer must not be used in this test.
        m_services.printService.reset();
        for (const bool statement : {false, true}) {
            const auto done = start(statement ? buildPaymentComprovant(approvedCharges(1)) : receipt());
            QTRY_VERIFY(*done);
            QTRY_COMPARE(openDialogs(), QStringList{QStringLiteral("alertDialog")});
            QCOMPARE(dialogText(*m_host->navigator(), "alertSubtitle"),
                     QStringLiteral("A impressão não está disponível neste computador."));
            // Closes the alert, or the second pass would find two dialogs where it expects one.
            m_host->navigator()->back();
        }
    }
};

QTEST_MAIN(TestReceiptFlows)
#include "tst_ReceiptFlows.moc"
