/*
 * Offers two ways to print a job: a coroutine that shows the preview and resumes when its session
 * is over, rethrowing the session's error, and a direct print to a named printer without a dialog.
 */
#include "print/QtPrintService.h"

#include "print/PrintPreviewSession.h"

#include "print/PrinterOutput.h"

#include <QCoroSignal>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>

QtPrintService::QtPrintService(QWidget *window)
    : m_window(window)
{
}

QCoro::Task<> QtPrintService::printDocument(PrintJob job)
{
    // Deleted later, not here: the session may be the one emitting the signal that resumes us.
    auto *session = new PrintPreviewSession(std::move(job));
    const auto release = qScopeGuard([session] { session->deleteLater(); });
    session->start(m_window);
    // over() is emitted once, so awaiting a session that has already ended would never resume.
    if (!session->isOver())
        co_await qCoro(session, &PrintPreviewSession::over);
    if (const std::exception_ptr error = session->error())
        std::rethrow_exception(error);
}

void QtPrintService::printTo(const PrintJob &job, const QString &printerName, const PageFormat &paper)
{
    if (QPrinterInfo::printerInfo(printerName).isNull())
        throw PrintError(QStringLiteral("A impressora “%1” não foi encontrada.").arg(printerName).toStdString());
    if (!job.layout)
        throw PrintError("O documento não pôde ser preparado para impressão.");
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    printer.setDocName(job.name);
    printer.setFullPage(true);
    printer.setPageLayout(paper.toPageLayout());
    // The layout is read back from the printer, so the document is made for the paper the printer
    // actually holds.
    const QByteArray pdf = job.layout(PageFormat::fromPageLayout(printer.pageLayout()));
    PrinterOutput::print(printer, pdf);
}
