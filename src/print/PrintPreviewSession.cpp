#include "print/PrintPreviewSession.h"

#include "print/PrinterOutput.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPrinterInfo>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Keeps the printer for exactly as long as the dialog that points at it: as the dialog's
// child it goes after the dialog's own destructor has run.
class PrinterHolder : public QObject {
public:
    PrinterHolder(std::unique_ptr<QPrinter> printer, QObject *owner)
        : QObject(owner)
        , m_printer(std::move(printer))
    {
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

QString defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}
} // namespace

PrintPreviewSession::PrintPreviewSession(PrintJob job, QObject *parent)
    : QObject(parent)
    , m_job(std::move(job))
{
}

PrintPreviewSession::~PrintPreviewSession()
{
    if (m_dialog)
        m_dialog->deleteLater();
}

void PrintPreviewSession::start(QWidget *window)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(m_job.name);
    // Our PDF has its own margins: the printer's painter covers the whole sheet.
    printer->setFullPage(true);
    // A roll printer's own paper comes first.
    const PageFormat first =
        startingFormat(QPrinterInfo::printerInfo(printer->printerName()).defaultPageSize(), m_job.format);
    printer->setPageLayout(first.toPageLayout());
    m_printer = printer.get();

    auto *dialog = new QPrintPreviewDialog(m_printer, window);
    new PrinterHolder(std::move(printer), dialog);
    dialog->setObjectName(QStringLiteral("printPreviewDialog"));
    m_dialog = dialog;
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, &PrintPreviewSession::paintPages);
    connect(dialog, &QDialog::finished, this, [this] { finishLater(); });
    connect(dialog, &QObject::destroyed, this, [this] {
        // Half destroyed already: the pointer is dropped unread.
        m_dialog.clear();
        if (!m_over)
            finish(nullptr);
    });
    takeOverPrintAction();
    addButtons();
    // Window-modal, without an event loop of its own; the preview asks for the first layout now.
    dialog->open();
}

void PrintPreviewSession::paintPages(QPrinter *printer)
{
    if (m_failing || m_over)
        return;
    try {
        layOutFor(*printer);
        // A roll's paper is as long as the document: the preview shows it whole.
        PrinterOutput::fitRoll(*printer, m_pdf);
        showPaper();
        PrinterOutput::paintPages(*printer, m_pdf);
    } catch (...) {
        // Thrown from inside the dialog's signal: the job ends on the next turn instead.
        m_failing = true;
        finishLater(std::current_exception());
    }
}

void PrintPreviewSession::layOutFor(const QPrinter &printer)
{
    const PageFormat format = PageFormat::fromPageLayout(printer.pageLayout());
    if (m_laidOut && (!m_job.dynamicLayout || m_laidOut->sameLayout(format)))
        return;
    if (!m_job.layout)
        throw PrintError("O documento não pôde ser preparado para impressão.");
    m_pdf = m_job.layout(format);
    m_laidOut = format;
}

void PrintPreviewSession::printNow()
{
    if (!m_dialog || m_over || m_failing)
        return;
    try {
        layOutFor(*m_printer);
        PrinterOutput::print(*m_printer, m_pdf);
    } catch (...) {
        m_failing = true;
        finishLater(std::current_exception());
        return;
    }
    if (m_dialog)
        m_dialog->accept();
}

PageFormat PrintPreviewSession::startingFormat(const QPageSize &printerPaper, const PageFormat &jobFormat)
{
    if (!printerPaper.isValid())
        return jobFormat;
    const double width =
        std::min(printerPaper.size(QPageSize::Point).width(), printerPaper.size(QPageSize::Point).height());
    if (width >= PageFormat::rollWidthLimit)
        return jobFormat;
    // 80 mm rolls are announced as 80 or as their 72 mm printable width.
    return width >= 70 * 72 / 25.4 ? PageFormat::roll80() : PageFormat::roll58();
}

QList<PrintPreviewSession::Paper> PrintPreviewSession::papers()
{
    return {
        {QStringLiteral("A4"), PageFormat::a4()},
        {QStringLiteral("Carta"), PageFormat::letter()},
        {QStringLiteral("Bobina 80 mm"), PageFormat::roll80()},
        {QStringLiteral("Bobina 58 mm"), PageFormat::roll58()},
    };
}

void PrintPreviewSession::choosePaper(int index)
{
    const QList<Paper> choices = papers();
    if (!m_dialog || m_over || index < 0 || index >= choices.size())
        return;
    const PageFormat &format = choices.at(index).format;
    if (format.sameLayout(PageFormat::fromPageLayout(m_printer->pageLayout())))
        return;
    m_printer->setPageLayout(format.toPageLayout());
    if (auto *preview = m_dialog->findChild<QPrintPreviewWidget *>())
        preview->updatePreview();
}

void PrintPreviewSession::showPaper()
{
    if (!m_paper || !m_printer)
        return;
    // A sheet is named in either orientation; another paper (from the page set-up) is none.
    const PageFormat current = PageFormat::fromPageLayout(m_printer->pageLayout());
    const PageFormat upright =
        current.isLandscape() && !current.isRoll() ? PageFormat{current.height, current.width} : current;
    const QList<Paper> choices = papers();
    int index = -1;
    for (int i = 0; i < choices.size(); ++i)
        if (choices.at(i).format.sameLayout(upright))
            index = i;
    m_paper->setCurrentIndex(index);
}

void PrintPreviewSession::takeOverPrintAction()
{
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // The preview runs its print dialog with exec(). Here it is opened with open() instead,
    // so no event loop is nested inside the flows waiting for the job. (Windows and macOS
    // show native print dialogs, which only work through exec(): Qt's handler stays there.)
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : m_dialog->findChildren<QAction *>()) {
        if (action->text() != printText)
            continue;
        QObject::disconnect(action, nullptr, m_dialog, nullptr);
        connect(action, &QAction::triggered, this, &PrintPreviewSession::askToPrint);
        action->setObjectName(QStringLiteral("printAction"));
    }
#endif
}

void PrintPreviewSession::askToPrint()
{
    if (!m_dialog || m_over)
        return;
    // Without a printer the dialog offers only a PDF file: propose one by the job's name.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->outputFileName().isEmpty())
        m_printer->setOutputFileName(QDir(defaultFolder()).filePath(suggestedFileName()));
    auto *ask = new QPrintDialog(m_printer, m_dialog);
    ask->setObjectName(QStringLiteral("printDialog"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    // The document for the paper now chosen, to the printer the operator chose.
    connect(ask, &QDialog::accepted, this, &PrintPreviewSession::printNow);
    ask->open();
}

void PrintPreviewSession::addButtons()
{
    auto *save = new QAction(m_dialog->style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Salvar PDF"),
                             m_dialog);
    save->setObjectName(QStringLiteral("savePdfAction"));
    save->setToolTip(QStringLiteral("Salvar o documento como arquivo PDF"));
    connect(save, &QAction::triggered, this, &PrintPreviewSession::askFileName);
    m_dialog->addAction(save);

    // The toolbar is all icons and overflows a small window: the operator's three choices
    // are spelt out under the pages as well.
    auto *buttons = new QDialogButtonBox;
    buttons->setObjectName(QStringLiteral("printPreviewButtons"));
    QPushButton *saveButton = buttons->addButton(save->text(), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("savePdfButton"));
    saveButton->setIcon(save->icon());
    connect(saveButton, &QPushButton::clicked, save, &QAction::trigger);
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *print : m_dialog->findChildren<QAction *>()) {
        if (print->text() != printText)
            continue;
        QPushButton *printButton = buttons->addButton(print->text(), QDialogButtonBox::AcceptRole);
        printButton->setObjectName(QStringLiteral("printButton"));
        printButton->setIcon(print->icon());
        printButton->setDefault(true);
        connect(printButton, &QPushButton::clicked, print, &QAction::trigger);
        break;
    }
    QPushButton *close = buttons->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closePreviewButton"));
    connect(close, &QPushButton::clicked, m_dialog, &QDialog::reject);

    // The papers of shop counters, beside the sheets: a roll is laid out on one long page.
    auto *paper = new QComboBox;
    paper->setObjectName(QStringLiteral("paperChoice"));
    paper->setAccessibleName(QStringLiteral("Papel"));
    for (const Paper &choice : papers())
        paper->addItem(choice.name);
    m_paper = paper;
    showPaper();
    connect(paper, &QComboBox::activated, this, &PrintPreviewSession::choosePaper);

    if (auto *column = qobject_cast<QBoxLayout *>(m_dialog->layout())) {
        auto *bar = new QWidget;
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(12, 8, 12, 12);
        auto *paperLabel = new QLabel(QStringLiteral("Papel:"));
        paperLabel->setBuddy(paper);
        row->addWidget(paperLabel);
        row->addWidget(paper);
        row->addWidget(buttons, 1);
        column->addWidget(bar);
    } else if (auto *toolbar = m_dialog->findChild<QToolBar *>()) {
        delete buttons;
        toolbar->addWidget(paper);
        toolbar->addSeparator();
        toolbar->addAction(save);
    } else {
        delete buttons;
        delete paper;
    }
}

void PrintPreviewSession::askFileName()
{
    if (!m_dialog || m_over)
        return;
    auto *files = new QFileDialog(m_dialog, QStringLiteral("Salvar PDF"), defaultFolder(),
                                  QStringLiteral("Documentos PDF (*.pdf)"));
    files->setObjectName(QStringLiteral("savePdfDialog"));
    files->setAcceptMode(QFileDialog::AcceptSave);
    files->setDefaultSuffix(QStringLiteral("pdf"));
    files->selectFile(suggestedFileName());
    files->setAttribute(Qt::WA_DeleteOnClose);
    connect(files, &QFileDialog::fileSelected, this, &PrintPreviewSession::savePdf);
    files->open();
}

QString PrintPreviewSession::suggestedFileName() const
{
    return m_job.fileName.isEmpty() ? QStringLiteral("documento.pdf") : m_job.fileName;
}

void PrintPreviewSession::savePdf(const QString &fileName)
{
    if (!m_dialog || m_over || fileName.isEmpty())
        return;
    // The pages on show are the ones saved: the layout for the paper now chosen.
    if (!m_laidOut)
        paintPages(m_printer);
    if (m_failing || !m_laidOut)
        return;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_pdf) != m_pdf.size() || !file.commit()) {
        showMessage(QStringLiteral("Não foi possível salvar o PDF em %1.\n%2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return;
    }
    if (m_job.saved)
        m_job.saved(fileName);
    m_dialog->accept();
}

void PrintPreviewSession::showMessage(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Salvar PDF"), text, QMessageBox::Ok, m_dialog);
    box->setObjectName(QStringLiteral("printMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void PrintPreviewSession::finishLater(std::exception_ptr error)
{
    QMetaObject::invokeMethod(
        this, [this, error] { finish(error); }, Qt::QueuedConnection);
}

void PrintPreviewSession::finish(std::exception_ptr error)
{
    if (m_over)
        return;
    m_over = true;
    m_error = error;
    if (m_dialog) {
        m_dialog->disconnect(this);
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    Q_EMIT over();
}
