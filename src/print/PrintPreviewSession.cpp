#include "print/PrintPreviewSession.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QBoxLayout>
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
// Pages are drawn as pictures rendered by QtPdf: sharp enough on paper without filling the
// memory with pictures at the printer's full resolution (A4 at 1200 dpi is over 500 MB).
constexpr double kPrintDpi = 300;
// The preview keeps every page it was given as a 32-bit picture (about 9 MB for A4 at
// 150 dpi): a short document is previewed at 150 dpi, a long one more coarsely, so that
// all its pages together stay within about 80 MB.
constexpr double kPreviewDpi = 150;
constexpr double kMinimumPreviewDpi = 72;
constexpr double kPreviewBudgetBytes = 80.0 * 1024 * 1024;

double previewDpi(const QPdfDocument &document)
{
    double squareInches = 0;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QSizeF points = document.pagePointSize(i);
        squareInches += points.width() * points.height() / (72.0 * 72.0);
    }
    if (squareInches <= 0)
        return kPreviewDpi;
    return std::clamp(std::sqrt(kPreviewBudgetBytes / (4 * squareInches)), kMinimumPreviewDpi, kPreviewDpi);
}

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
    printer->setPageLayout(m_job.format.toPageLayout());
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
        const PageFormat format = PageFormat::fromPageLayout(printer->pageLayout());
        if (!m_laidOut || (m_job.dynamicLayout && *m_laidOut != format)) {
            if (!m_job.layout)
                throw PrintError("O documento não pôde ser preparado para impressão.");
            m_pdf = m_job.layout(format);
            m_laidOut = format;
        }
        renderPages(printer);
    } catch (...) {
        // Thrown from inside the dialog's signal: the job ends on the next turn instead.
        m_failing = true;
        finishLater(std::current_exception());
    }
}

void PrintPreviewSession::renderPages(QPrinter *printer) const
{
    QByteArray bytes = m_pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw PrintError("O documento gerado não pôde ser lido para impressão.");

    QPainter painter;
    if (!painter.begin(printer))
        throw PrintError("Não foi possível começar a impressão.");
    const bool preview = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
    const double dpi = std::min<double>(printer->resolution(), preview ? previewDpi(document) : kPrintDpi);
    const QRectF sheet = printer->paperRect(QPrinter::DevicePixel);
    const double devicePerPoint = printer->resolution() / 72.0;

    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0 && !printer->newPage())
            throw PrintError("A impressora recusou uma nova página.");
        const QSizeF points = document.pagePointSize(i);
        const QSize pixels = (points * (dpi / 72.0)).toSize();
        if (pixels.isEmpty())
            continue;
        // QtPdf leaves the paper transparent; printers and the preview want it white.
        QImage page(pixels, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter onPage(&page);
            onPage.drawImage(0, 0, document.render(i, pixels));
        }
        // Laid out for this sheet, the page covers it; a fixed layout is fitted and centred.
        QSizeF target = points * devicePerPoint;
        if (target.width() > sheet.width() + 1 || target.height() > sheet.height() + 1)
            target = target.scaled(sheet.size(), Qt::KeepAspectRatio);
        const QRectF where(sheet.left() + (sheet.width() - target.width()) / 2,
                           sheet.top() + (sheet.height() - target.height()) / 2, target.width(), target.height());
        painter.drawImage(where, page);
    }
    painter.end();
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
    connect(ask, &QDialog::accepted, this, [this] {
        auto *preview = m_dialog ? m_dialog->findChild<QPrintPreviewWidget *>() : nullptr;
        if (!preview || m_over)
            return;
        // Paints the pages once more, onto the printer the operator chose.
        preview->print();
        if (m_dialog && !m_failing)
            m_dialog->accept();
    });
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

    if (auto *column = qobject_cast<QBoxLayout *>(m_dialog->layout())) {
        auto *bar = new QWidget;
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(12, 8, 12, 12);
        row->addWidget(buttons);
        column->addWidget(bar);
    } else if (auto *toolbar = m_dialog->findChild<QToolBar *>()) {
        delete buttons;
        toolbar->addSeparator();
        toolbar->addAction(save);
    } else {
        delete buttons;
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
