#pragma once

#include "platform/PrintService.h"

#include <QByteArray>
#include <QString>

class QPrinter;

// What a printer is given for a finished PDF document: the one route by which both the print
// preview's "Imprimir" and a print without a dialog (QtPrintService::printTo) reach paper.
namespace PrinterOutput {

// Prints `pdf` with `printer`'s settings (queue, paper, copies, document name). A queue of the
// system's print service (CUPS) is sent the PDF itself, so its text and drawing, the QR code
// included, reach the printer as they are; any other output (a PDF file, a platform without
// CUPS) gets the pages painted. Throws PrintError, with the print system's own reason when a
// queue is stopped, takes no jobs or refuses this one.
void print(QPrinter &printer, const QByteArray &pdf);

// Paints the pages onto `printer` (a printer, a file or the preview), each rendered by Qt PDF
// as a picture: a page laid out for the sheet covers it, a larger one is fitted and centred.
void paintPages(QPrinter &printer, const QByteArray &pdf);

// On roll paper, the printer's paper made as long as the document's one page.
void fitRoll(QPrinter &printer, const QByteArray &pdf);

// Whether `printer` is a queue that print() sends the PDF to.
[[nodiscard]] bool sendsPdf(const QPrinter &printer);

} // namespace PrinterOutput
