#pragma once

#include "platform/PrintService.h"

#include <QPointer>
#include <QWidget>

// The desktop print service: a print preview over `window` showing the document's own PDF
// pages, laid out again when the operator changes the paper or the orientation, with the
// printers of the system and "Salvar PDF".
class QtPrintService : public PrintService {
public:
    explicit QtPrintService(QWidget *window = nullptr);

    QCoro::Task<> printDocument(PrintJob job) override;

    // Prints the job without a dialog on the system's printer `printerName`, laid out for
    // `paper`: the route of the preview's "Imprimir" (PrinterOutput::print) with the choices
    // given instead of asked for. Throws PrintError (no such printer; a queue that is stopped
    // or refuses the job, with the print system's reason) or what the layout threw.
    static void printTo(const PrintJob &job, const QString &printerName, const PageFormat &paper);

private:
    QPointer<QWidget> m_window;
};
