#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QMetaType>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <stdexcept>

class QWidget;

// A paper format in PDF points (1/72 inch), orientation included: a landscape format is
// wider than it is high.
struct PageFormat {
    double width = 0;
    double height = 0;

    // 595.28 × 841.89 points.
    static PageFormat a4();
    // 612 × 792 points.
    static PageFormat letter();
    // Thermal roll paper 80 mm and 58 mm wide (72 mm and 48 mm printable). A roll has no
    // height of its own: these start as long as an A4 sheet, and a document laid out on a
    // roll makes its one page as long as its content.
    static PageFormat roll80();
    static PageFormat roll58();
    // Papers narrower than this (90 mm) are rolls.
    static constexpr double rollWidthLimit = 90 * 72 / 25.4;
    // The whole sheet of a printer's page layout, its orientation applied, in points rounded
    // to hundredths (A4 gives exactly a4()).
    static PageFormat fromPageLayout(const QPageLayout &layout);

    [[nodiscard]] PageFormat landscape() const;
    [[nodiscard]] bool isLandscape() const { return width > height; }
    [[nodiscard]] bool isRoll() const { return width > 0 && width < rollWidthLimit; }
    // The part of the width a roll printer's head reaches, centred on the paper: 72 mm of an
    // 80 mm roll, 48 mm of a 58 mm one (4 mm and 5 mm at each side on other narrow papers).
    // The whole width for sheets.
    [[nodiscard]] double printableWidth() const;
    // Two formats give the same layout: equal, or rolls of one width (their length is the
    // document's own).
    [[nodiscard]] bool sameLayout(const PageFormat &other) const;
    // The same sheet for a printer, without margins of its own.
    [[nodiscard]] QPageLayout toPageLayout() const;

    bool operator==(const PageFormat &) const = default;
};

// The print service could not do the job (no printer system, a document it cannot read,
// a file it cannot write). what() is a Portuguese text for the operator.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PrintJob {
    // Shown by the printer system for the job.
    QString name;
    // The format the print dialog starts from.
    PageFormat format = PageFormat::a4();
    // Lay the document out again whenever the operator picks another paper or orientation;
    // otherwise the first layout is scaled onto whatever paper is chosen.
    bool dynamicLayout = true;
    // Proposed when the operator saves the document instead of printing it.
    QString fileName;
    // Builds the finished PDF for a format. Anything it throws ends the job with that error.
    std::function<QByteArray(const PageFormat &)> layout;
    // Told where the operator saved the PDF, once it is written.
    std::function<void(const QString &path)> saved;
};

// Lays out and prints a PDF document. The desktop one shows a print preview where the
// operator picks paper and printer, prints or saves the PDF.
class PrintService {
public:
    virtual ~PrintService() = default;

    // Completes when the job is over: printed, saved or given up by the operator. Throws
    // PrintError when the service fails, or what the layout callback threw.
    virtual QCoro::Task<> printDocument(PrintJob job) = 0;
};

// The entry function of a print module (see ModulePrintService): a new print service over
// `window`. Declared beside the interface so that the module's definition and the program's
// call cannot differ.
extern "C" PrintService *tarvoCreatePrintService(QWidget *window);

Q_DECLARE_METATYPE(PageFormat)
