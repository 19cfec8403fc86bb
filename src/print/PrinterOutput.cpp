/*
 * Takes a finished PDF to paper by one of two routes. The print entry point first fits roll paper
 * to the document, then either hands the PDF bytes to a CUPS queue or paints rendered pages
 * through QPainter. The CUPS route asks the queue's state before creating a job, and cancels that
 * job if sending fails. The painting route also serves the preview, at a resolution chosen from
 * the document's total area. Failures leave as PrintError, and no state is kept between calls.
 */
#include "print/PrinterOutput.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

#ifdef TARVO_HAVE_CUPS
#include <cups/cups.h>
#endif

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

// Spreads the byte budget, at 4 bytes a pixel, over the area of all pages together. Ten A4 pages
// are about 967 square inches, which gives about 147 dpi; one page would give about 466 and is
// capped at 150, and a hundred would give about 47 and are raised to 72. A document without any
// area gets the full 150, which also avoids dividing by zero.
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

// The document read by Qt PDF; throws when it cannot be.
struct LoadedPdf {
    // The order of these members matters: the buffer points at the bytes and the document reads
    // from the buffer while it renders, so they are built in this order and destroyed in reverse.
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;

    explicit LoadedPdf(const QByteArray &pdf)
        : bytes(pdf)
        , buffer(&bytes)
    {
        buffer.open(QIODevice::ReadOnly);
        // A buffer is not a sequential device, so loading finishes within this call and the status
        // can be checked at once.
        document.load(&buffer);
        if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
            throw PrintError("O documento gerado não pôde ser lido para impressão.");
    }
};

#ifdef TARVO_HAVE_CUPS
// CUPS keeps only its latest error, so this must be read before another CUPS call replaces it.
QString cupsReason()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// Why the queue would hold or refuse a job now; empty when it prints.
QString queueRefusal(const QString &queue)
{
    const QByteArray name = queue.toUtf8();
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons",
                                         "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)), nullptr,
                  wanted);
    // cupsDoRequest frees the request itself, whatever the outcome; only the response is ours to
    // delete.
    std::unique_ptr<ipp_t, decltype(&ippDelete)> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), &ippDelete);
    // IPP success codes run up to IPP_STATUS_OK_CONFLICTING, so anything above it is an error.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return QStringLiteral("A impressora “%1” não respondeu: %2.").arg(queue, cupsReason());

    QString message;
    if (ipp_attribute_t *text = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT))
        message = QString::fromUtf8(ippGetString(text, 0, nullptr)).trimmed();
    QStringList reasons;
    if (ipp_attribute_t *list = ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(list); ++i) {
            const QString reason = QString::fromUtf8(ippGetString(list, i, nullptr));
            if (reason != QStringLiteral("none"))
                reasons << reason;
        }
    }
    // The printer's readable message wins over the keywords. With no message and the reason
    // "media-empty", a stopped queue's text ends in "está parada: media-empty"; with neither, it
    // ends in a full stop.
    const QString why = !message.isEmpty() ? message : reasons.join(QStringLiteral(", "));
    const auto withReason = [&why](QString text) {
        return why.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + why;
    };
    // An attribute absent from the answer does not count as a refusal, here or for the state
    // below.
    ipp_attribute_t *accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (accepting && !ippGetBoolean(accepting, 0))
        return withReason(QStringLiteral("A impressora “%1” não está aceitando trabalhos").arg(queue));
    ipp_attribute_t *state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        return withReason(QStringLiteral("A impressora “%1” está parada").arg(queue));
    return {};
}

// The printer's paper as a CUPS media name: a known size by its name, any other (a roll as
// long as its receipt, which may be shorter than it is wide) by its size in points, as the
// page lies.
QByteArray mediaOf(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    if (layout.pageSize().id() != QPageSize::Custom)
        return layout.pageSize().key().toUtf8();
    const QRectF points = layout.fullRect(QPageLayout::Point);
    // Rounded to hundredths of a point: 80 by 200 mm becomes "Custom.226.77x566.93". Plain %1
    // ignores the locale, so the decimal separator stays a dot.
    return QStringLiteral("Custom.%1x%2")
        .arg(std::round(points.width() * 100) / 100)
        .arg(std::round(points.height() * 100) / 100)
        .toUtf8();
}

void sendToCups(const QPrinter &printer, const QByteArray &pdf)
{
    const QString queue = printer.printerName();
    if (const QString refusal = queueRefusal(queue); !refusal.isEmpty())
        throw PrintError(refusal.toStdString());

    const QByteArray name = queue.toUtf8();
    const QByteArray title = (printer.docName().isEmpty() ? QStringLiteral("Document") : printer.docName()).toUtf8();
    const QByteArray media = mediaOf(printer);
    const QByteArray copies = QByteArray::number(std::max(1, printer.copyCount()));
    // cupsAddOption allocates and grows this array and returns the new count, which the next call
    // and cupsFreeOptions need.
    cups_option_t *options = nullptr;
    int count = cupsAddOption("media", media.constData(), 0, &options);
    count = cupsAddOption("copies", copies.constData(), count, &options);
    const auto refused = [&queue](const QString &reason) {
        return PrintError(QStringLiteral("A impressora “%1” recusou o trabalho: %2").arg(queue, reason).toStdString());
    };
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), count, options);
    // Freed before the result is checked, so the throw below leaks nothing.
    cupsFreeOptions(count, options);
    if (job == 0)
        throw refused(cupsReason());
    // The chain stops at the first step that fails. The job already exists by now, so it has to be
    // cancelled rather than left in the queue without its document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE ||
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_CONFLICTING) {
        // Copied before the cancel request, which would overwrite the last error.
        const QString reason = cupsReason();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        throw refused(reason);
    }
}
#endif
} // namespace

bool PrinterOutput::sendsPdf(const QPrinter &printer)
{
#ifdef TARVO_HAVE_CUPS
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
#else
    Q_UNUSED(printer);
    return false;
#endif
}

void PrinterOutput::print(QPrinter &printer, const QByteArray &pdf)
{
    // Comes before either route, since both the CUPS media name and the painted sheet are taken
    // from the printer's page layout.
    fitRoll(printer, pdf);
#ifdef TARVO_HAVE_CUPS
    if (sendsPdf(printer)) {
        sendToCups(printer, pdf);
        return;
    }
#endif
    paintPages(printer, pdf);
}

void PrinterOutput::fitRoll(QPrinter &printer, const QByteArray &pdf)
{
    const PageFormat paper = PageFormat::fromPageLayout(printer.pageLayout());
    if (!paper.isRoll())
        return;
    const LoadedPdf loaded(pdf);
    const QSizeF page = loaded.document.pagePointSize(0);
    const PageFormat fitted{std::round(page.width() * 100) / 100, std::round(page.height() * 100) / 100};
    // A document whose first page is not roll-sized leaves the paper as it was, and so does one
    // that already matches.
    if (fitted.isRoll() && !(fitted == paper))
        printer.setPageLayout(fitted.toPageLayout());
}

void PrinterOutput::paintPages(QPrinter &printer, const QByteArray &pdf)
{
    // Loaded before the painter begins, so an unreadable document throws before any output is
    // started.
    LoadedPdf loaded(pdf);
    QPdfDocument &document = loaded.document;

    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError("Não foi possível começar a impressão.");
    const bool preview = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
    // Never finer than the device itself: a 203 dpi printer gets 203 dpi pictures, a 1200 dpi one
    // gets 300 dpi pictures stretched to size by drawImage.
    const double dpi = std::min<double>(printer.resolution(), preview ? previewDpi(document) : kPrintDpi);
    const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
    const double devicePerPoint = printer.resolution() / 72.0;

    for (int i = 0; i < document.pageCount(); ++i) {
        // Asked for before each page but the first, so no blank sheet follows the last one.
        if (i > 0 && !printer.newPage())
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
        // One device pixel of slack keeps rounding from shrinking a page made for this sheet. A4
        // on Letter is too tall, 842 points against 792, so it shrinks to about 560 by 792 and is
        // centred with 26 points on either side.
        if (target.width() > sheet.width() + 1 || target.height() > sheet.height() + 1)
            target = target.scaled(sheet.size(), Qt::KeepAspectRatio);
        const QRectF where(sheet.left() + (sheet.width() - target.width()) / 2,
                           sheet.top() + (sheet.height() - target.height()) / 2, target.width(), target.height());
        painter.drawImage(where, page);
    }
    painter.end();
}
