/*
 * Runs print jobs through the real preview dialog and checks what they lay out, save and print.
 * start() hands the service a job whose layout callback notes each page format and the last PDF in
 * a shared JobState, and runJob() notes there how the job ended. Most tests then work the dialog
 * through its actions and buttons and wait for the state to change, since dialogs open and jobs
 * end through the event loop. The window and the service are made anew for each test, and a test
 * that opens a preview has to end its job before cleanup() takes the service away.
 */
#include "PdfProbe.h"
#include "TestEnvironment.h"

#include "app/Localization.h"
#include "format/WordFormat.h"
#include "navigation/FlowRunner.h"
#include "payments/PaymentDocuments.h"
#include "print/PrintPreviewSession.h"
#include "print/QtPrintService.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Charges with fixed dates, one day apart going back from 13 December 2024, and amounts from 100
// upwards, so the layout is the same on each run. The tests rely on 12 of them filling at least
// two A4 pages and on 3 fitting on one.
QList<Payment> approvedCharges(int count)
{
    QList<Payment> list;
    for (int i = 0; i < count; ++i) {
        Payment p;
        p.status = QStringLiteral("approved");
        p.value = WordFormat::getFormatedMoney(QString::number(100 + i));
        p.createdAt = QDateTime(QDate(2024, 12, 13), QTime(14, 5)).addDays(-i);
        list << p;
    }
    return list;
}

// One job as the tests see it: the formats it was laid out in, the last document, the end.
struct JobState {
    // One entry per call of the layout callback, so its size is the number of layouts so far.
    QList<PageFormat> formats;
    QByteArray lastPdf;
    // Set on both outcomes; a job that ended normally is one that is done with no error held.
    bool done = false;
    std::exception_ptr error;
    // Throws from the layout of this number (1 = the first), when set.
    int failAt = 0;
    // Where the job said the PDF was saved.
    QString savedTo;
};

// The parameters are taken by value because a coroutine keeps its own copies of them, while a
// reference could dangle once the caller has returned. The service is a plain pointer and has to
// live until the job is done.
QCoro::Task<> runJob(PrintService *service, PrintJob job, std::shared_ptr<JobState> state)
{
    try {
        co_await service->printDocument(std::move(job));
    } catch (...) {
        // Kept for the test to examine, so the exception does not leave the coroutine.
        state->error = std::current_exception();
    }
    state->done = true;
}

// The pointer must hold an exception, since rethrowing a null one is undefined. The caller checks
// that first.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Finds one of Qt's own actions by its English source text, translated in the dialog's context, so
// it works in whichever language is installed. Gives null when no action has exactly that text.
QAction *previewAction(QPrintPreviewDialog *dialog, const char *sourceText)
{
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", sourceText);
    for (QAction *action : dialog->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Accepts colours within 40 of (4, 116, 122) in each channel. The last condition keeps out dull
// tones that pass the first three: (40, 80, 90) is within 40 everywhere, but its green exceeds its
// red by only 40.
bool isDivider(const QColor &c)
{
    return qAbs(c.red() - 0x04) < 40 && qAbs(c.green() - 0x74) < 40 && qAbs(c.blue() - 0x7A) < 40 &&
           c.green() - c.red() > 50;
}
} // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Declared before the service, so it is destroyed after it, the same order as in cleanup().
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QtPrintService> m_service;
    // Shared by all tests of the run, which is why each one that writes uses a file name of its
    // own.
    QTemporaryDir m_dir;

    // Opens a preview of 12 charges. The job runs up to its first wait before this returns, so
    // callers can use dialog() right away. With failAt at 0 no layout fails, because the count it
    // is compared with is at least 1 by then.
    std::shared_ptr<JobState> start(int failAt = 0)
    {
        auto state = std::make_shared<JobState>();
        state->failAt = failAt;
        const QList<Payment> payments = approvedCharges(12);
        PrintJob job;
        job.name = QStringLiteral("Document");
        job.format = PageFormat::a4();
        job.fileName = QStringLiteral("comprovantes.pdf");
        // The callbacks hold the shared state by value, so it stays alive as long as the job does,
        // even after the test has returned.
        job.saved = [state](const QString &path) { state->savedTo = path; };
        job.layout = [state, payments](const PageFormat &format) {
            // Noted before the check, so a layout that fails is counted too, and lastPdf keeps the
            // document of the one before it.
            state->formats << format;
            if (state->failAt == state->formats.size())
                throw PrintError("O papel escolhido não serve.");
            state->lastPdf = PaymentDocuments::statement(payments, format);
            return state->lastPdf;
        };
        runDetached(runJob(m_service.get(), std::move(job), state), {});
        return state;
    }
    // Searched for anew on each call, so it gives null once the dialog or the window is gone and
    // not a stale pointer.
    [[nodiscard]] QPrintPreviewDialog *dialog() const
    {
        return m_window ? m_window->findChild<QPrintPreviewDialog *>(QStringLiteral("printPreviewDialog")) : nullptr;
    }
    [[nodiscard]] QPrintPreviewWidget *preview() const
    {
        return dialog() ? dialog()->findChild<QPrintPreviewWidget *>() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        // Has to come before the first dialog, as the tests compare its texts in Portuguese.
        QVERIFY(installPortugueseLocale(*QCoreApplication::instance()));
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_service = std::make_unique<QtPrintService>(m_window.get());
    }
    void cleanup()
    {
        // The service was given the window as a plain pointer, so it goes first.
        m_service.reset();
        m_window.reset();
        // Carries out pending deleteLater() calls now, so that no dialog of this test is left for
        // the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void previewShowsTheDocument()
    {
        // There is no wait after this: the first layout is expected to be finished when start()
        // returns.
        const auto state = start();
        // The preview asked for the first layout while opening, on A4.
        QCOMPARE(state->formats, QList<PageFormat>{PageFormat::a4()});
        QVERIFY(dialog() && dialog()->isVisible());
        QCOMPARE(preview()->pageCount(), PdfProbe(state->lastPdf).pageCount());
        // Makes the comparison above meaningful, as a count of 1 could hide pages that were
        // dropped.
        QVERIFY(preview()->pageCount() >= 2);
        // The divider colour in the picture shows that the document was really painted and the
        // pages are not blank.
        QVERIFY(!PdfProbe::bounds(preview()->grab().toImage(), isDivider).isEmpty());

        // In Portuguese, with the save action next to Qt's own.
        QVERIFY2(dialog()->windowTitle().startsWith(QStringLiteral("Visualizar impressão")),
                 qPrintable(dialog()->windowTitle()));
        QVERIFY(previewAction(dialog(), "Print"));
        QCOMPARE(previewAction(dialog(), "Print")->text(), QStringLiteral("Imprimir"));
        QCOMPARE(previewAction(dialog(), "Landscape")->text(), QStringLiteral("Paisagem"));
        auto *save = dialog()->findChild<QAction *>(QStringLiteral("savePdfAction"));
        QVERIFY(save);
        QCOMPARE(save->text(), QStringLiteral("Salvar PDF"));

        auto *printButton = dialog()->findChild<QPushButton *>(QStringLiteral("printButton"));
        QVERIFY(printButton && printButton->isVisible());
        QCOMPARE(printButton->text(), QStringLiteral("Imprimir"));

        // Closing the preview ends the job normally.
        QPointer<QPrintPreviewDialog> open = dialog();
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("closePreviewButton")), Qt::LeftButton);
        QTRY_VERIFY(state->done);
        QVERIFY(!state->error);
        QTRY_VERIFY(!open);
    }

    void layoutFollowsThePaper()
    {
        const auto state = start();
        previewAction(dialog(), "Landscape")->trigger();
        QTRY_COMPARE(state->formats.size(), 2);
        QCOMPARE(state->formats.last(), PageFormat::a4().landscape());
        QCOMPARE(preview()->pageCount(), PdfProbe(state->lastPdf).pageCount());

        // What the page set-up does once accepted: another paper, the preview redone.
        dialog()->printer()->setPageSize(QPageSize(QPageSize::Letter));
        preview()->updatePreview();
        QTRY_COMPARE(state->formats.size(), 3);
        QCOMPARE(state->formats.last(), PageFormat::letter().landscape());
        // The paper list follows a change made directly on the printer, without anyone choosing
        // from it.
        QCOMPARE(dialog()->findChild<QComboBox *>(QStringLiteral("paperChoice"))->currentText(),
                 QStringLiteral("Carta"));
        const PdfProbe pdf(state->lastPdf);
        QCOMPARE(pdf.pageSize(0), QSizeF(792, 612));

        // Zooming or paging does not lay the document out again.
        preview()->zoomIn();
        preview()->setCurrentPage(2);
        // Gives a queued layout the chance to run, so that the count below would reveal it.
        QCoreApplication::processEvents();
        QCOMPARE(state->formats.size(), 3);
        dialog()->reject();
        QTRY_VERIFY(state->done);
    }

    void savePdf()
    {
        const auto state = start();
        // Turning the paper first makes the document on show differ from the one laid out at
        // opening, so saving the wrong one would be noticed.
        previewAction(dialog(), "Landscape")->trigger();
        QTRY_COMPARE(state->formats.size(), 2);
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("savePdfButton")), Qt::LeftButton);
        QFileDialog *files = nullptr;
        // The file dialog appears later, through the event loop. The search is part of the
        // condition and is repeated until it succeeds.
        QTRY_VERIFY((files = dialog()->findChild<QFileDialog *>(QStringLiteral("savePdfDialog"))) &&
                    files->isVisible());
        QCOMPARE(QFileInfo(files->selectedFiles().value(0)).fileName(), QStringLiteral("comprovantes.pdf"));

        const QString path = m_dir.filePath(QStringLiteral("salvo.pdf"));
        QVERIFY(!QFile::exists(path));
        files->selectFile(path);
        // QFileDialog makes accept() protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(files)->accept();
        QTRY_VERIFY(state->done);
        QVERIFY(!state->error);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The very bytes of the layout on show: the landscape one. The job is told where.
        QCOMPARE(saved.readAll(), state->lastPdf);
        QCOMPARE(state->savedTo, path);
        // A4 on its side: 297 mm / 25.4 * 72 = 841.89 points wide and 210 mm gives 595.28 high.
        const QSizeF saved0 = PdfProbe(state->lastPdf).pageSize(0);
        QVERIFY(qAbs(saved0.width() - 841.89) < 0.01 && qAbs(saved0.height() - 595.28) < 0.01);
    }

    // The print dialog opens without an event loop of its own, and prints our pages.
    void printToFile()
    {
        const auto state = start();
        bool nested = false;
        QTimer rescue;
        rescue.setSingleShot(true);
        // If the print dialog ran its own loop, trigger() would not return and the test would
        // hang. This timer fires inside such a loop after 5 seconds, notes it and closes the
        // dialog. In the expected case trigger() returns first and the timer is stopped.
        connect(&rescue, &QTimer::timeout, this, [&] {
            // Still inside trigger(): the print dialog runs an event loop of its own.
            nested = true;
            if (auto *ask = dialog()->findChild<QPrintDialog *>())
                ask->reject();
        });
        rescue.start(5000);
        previewAction(dialog(), "Print")->trigger();
        rescue.stop();
        QVERIFY(!nested);

        QPrintDialog *ask = nullptr;
        QTRY_VERIFY((ask = dialog()->findChild<QPrintDialog *>()) && ask->isVisible());
        auto *printers = ask->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *fileName = ask->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(printers && fileName);
        if (QPrinterInfo::availablePrinters().isEmpty())
            QVERIFY2(fileName->text().endsWith(QStringLiteral("/comprovantes.pdf")), qPrintable(fileName->text()));
        // This machine has no printer: print to a PDF file, which goes through the same path.
        const int toFile = printers->count() - 1;
        printers->setCurrentIndex(toFile);
        const QString path = m_dir.filePath(QStringLiteral("impresso.pdf"));
        fileName->setText(path);
        ask->accept();
        QTRY_VERIFY(state->done);
        QVERIFY(!state->error);

        QFile printed(path);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const PdfProbe pdf(printed.readAll());
        QCOMPARE(pdf.pageCount(), PdfProbe(state->lastPdf).pageCount());
        // Portrait A4 in points, as nothing turned the paper in this test.
        QVERIFY(qAbs(pdf.pageSize(0).width() - 595.28) < 1 && qAbs(pdf.pageSize(0).height() - 841.89) < 1);
        // Our page drawn onto the printer: its dividers at our margins.
        const QImage page = pdf.render(0, 2);
        const QRect dividers = PdfProbe::bounds(page, isDivider);
        QVERIFY(!dividers.isEmpty());
        QVERIFY2(qAbs(dividers.left() / 2.0 - 30) <= 2, qPrintable(QString::number(dividers.left() / 2.0)));
    }

    // Without dynamic layout the first document is kept and fitted onto any paper.
    void fixedLayoutIsLaidOutOnce()
    {
        auto state = std::make_shared<JobState>();
        const QList<Payment> payments = approvedCharges(3);
        PrintJob job;
        job.name = QStringLiteral("Document");
        // No starting format is set for this job, and the check below shows that the layout is
        // asked for A4 anyway.
        job.dynamicLayout = false;
        job.layout = [state, payments](const PageFormat &format) {
            state->formats << format;
            state->lastPdf = PaymentDocuments::statement(payments, format);
            return state->lastPdf;
        };
        runDetached(runJob(m_service.get(), std::move(job), state), {});
        QVERIFY(dialog());
        // Turns the paper without a new layout: the formats still hold the single A4 entry, and
        // the preview still has one page.
        previewAction(dialog(), "Landscape")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(state->formats, QList<PageFormat>{PageFormat::a4()});
        QCOMPARE(preview()->pageCount(), 1);
        dialog()->reject();
        QTRY_VERIFY(state->done);
        QVERIFY(!state->error);
    }

    void layoutFailureEndsTheJob_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::newRow("first layout") << 1;
        QTest::newRow("after a paper change") << 2;
    }
    void layoutFailureEndsTheJob()
    {
        QFETCH(int, failAt);
        const auto state = start(failAt);
        // Only the second row needs another layout. In the first one the job fails while the
        // preview opens, so there may be no dialog left to act on.
        if (failAt > 1)
            previewAction(dialog(), "Landscape")->trigger();
        QTRY_VERIFY(state->done);
        // Exactly failAt layouts: a failed one is not tried again.
        QCOMPARE(state->formats.size(), failAt);
        QVERIFY(state->error);
        QCOMPARE(errorText(state->error), QStringLiteral("O papel escolhido não serve."));
        QTRY_VERIFY(!dialog());
    }

    void closingTheWindowEndsTheJob()
    {
        const auto state = start();
        QVERIFY(dialog());
        // The dialog is a child of the window and is destroyed with it. The job has to end all the
        // same, and as a normal close, not an error. The service is still alive at this point, and
        // cleanup() then finds the window already gone.
        m_window.reset();
        QTRY_VERIFY(state->done);
        QVERIFY(!state->error);
    }
    // A failed write says why, and the job is not told the PDF was saved.
    void savePdfFails()
    {
        const auto state = start();
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("savePdfButton")), Qt::LeftButton);
        QFileDialog *files = nullptr;
        QTRY_VERIFY((files = dialog()->findChild<QFileDialog *>(QStringLiteral("savePdfDialog"))));
        // The folder "sem-pasta" is not created by any test, so the file cannot be written.
        const QString path = m_dir.filePath(QStringLiteral("sem-pasta/salvo.pdf"));
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();
        QMessageBox *message = nullptr;
        QTRY_VERIFY((message = dialog()->findChild<QMessageBox *>(QStringLiteral("printMessage"))));
        QVERIFY2(message->text().startsWith(QStringLiteral("Não foi possível salvar o PDF em ")),
                 qPrintable(message->text()));
        QVERIFY(message->text().contains(QStringLiteral("sem-pasta")));
        QVERIFY(state->savedTo.isEmpty());
        // The job goes on after a failed save and the preview stays open, so it has to be closed
        // here to end.
        QVERIFY(!state->done);
        dialog()->reject();
        QTRY_VERIFY(state->done);
    }

    // "Papel" offers the sheets and both rolls; a roll lays the document out once for its
    // width, on a sheet of paper as long as the document.
    void rollPaper_data()
    {
        // The position in the paper list checked below: 0 is A4, 1 is "Carta", 2 and 3 are the
        // rolls.
        QTest::addColumn<int>("choice");
        QTest::addColumn<PageFormat>("roll");
        QTest::newRow("80 mm") << 2 << PageFormat::roll80();
        QTest::newRow("58 mm") << 3 << PageFormat::roll58();
    }
    void rollPaper()
    {
        QFETCH(int, choice);
        QFETCH(PageFormat, roll);
        const auto state = start();
        auto *paper = dialog()->findChild<QComboBox *>(QStringLiteral("paperChoice"));
        QVERIFY(paper && paper->isVisible());
        QStringList names;
        for (int i = 0; i < paper->count(); ++i)
            names << paper->itemText(i);
        // The extra parentheses keep the commas of the list from being read as further arguments
        // of the macro.
        QCOMPARE(names, (QStringList{"A4", "Carta", "Bobina 80 mm", "Bobina 58 mm"}));
        QCOMPARE(paper->currentIndex(), 0);

        paper->setCurrentIndex(choice);
        // Setting the index from code does not emit activated(), which Qt sends only for a choice
        // by the user, so the test emits it itself.
        Q_EMIT paper->activated(choice);
        QTRY_COMPARE(state->formats.size(), 2);
        QVERIFY(state->formats.last().sameLayout(roll));
        // The same 12 charges that need at least two A4 pages come out as one long page here.
        QCOMPARE(preview()->pageCount(), 1);
        const QSizeF page = PdfProbe(state->lastPdf).pageSize(0);
        QVERIFY(qAbs(page.width() - roll.width) < 0.01);
        // The printer's paper follows the document's length; painting again on it is no new layout.
        const PageFormat sheet = PageFormat::fromPageLayout(dialog()->printer()->pageLayout());
        QVERIFY2(qAbs(sheet.height - page.height()) < 0.02, qPrintable(QString::number(sheet.height)));
        preview()->updatePreview();
        QCoreApplication::processEvents();
        QCOMPARE(state->formats.size(), 2);
        dialog()->reject();
        QTRY_VERIFY(state->done);
    }

    void startingFormat_data()
    {
        QTest::addColumn<QPageSize>("printerPaper");
        QTest::addColumn<PageFormat>("expected");
        // An invalid page size, as when there is no printer, gives the fallback passed as the
        // second argument.
        QTest::newRow("no printer") << QPageSize() << PageFormat::a4();
        QTest::newRow("A4 printer") << QPageSize(QPageSize::A4) << PageFormat::a4();
        // 101.6 mm wide, which is broader than both rolls, so it is not treated as one and the
        // fallback is used.
        QTest::newRow("4 inch labels") << QPageSize(QSizeF(101.6, 152.4), QPageSize::Millimeter) << PageFormat::a4();
        QTest::newRow("80 mm roll") << QPageSize(QSizeF(80, 297), QPageSize::Millimeter) << PageFormat::roll80();
        // The width need not match exactly: 72 mm counts as the 80 mm roll. The length does not
        // matter either, as 297 and 3276 mm give the same result.
        QTest::newRow("72 mm roll") << QPageSize(QSizeF(72, 3276), QPageSize::Millimeter) << PageFormat::roll80();
        QTest::newRow("58 mm roll") << QPageSize(QSizeF(58, 210), QPageSize::Millimeter) << PageFormat::roll58();
    }
    void startingFormat()
    {
        QFETCH(QPageSize, printerPaper);
        QFETCH(PageFormat, expected);
        QCOMPARE(PrintPreviewSession::startingFormat(printerPaper, PageFormat::a4()), expected);
    }
};

// Creates a full QApplication, which the widgets and dialogs need.
QTEST_MAIN(TestPrintPreview)
#include "tst_PrintPreview.moc"
