#pragma once

#include "platform/PrintService.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <hpdf.h>

#include <array>

#include <stdexcept>

// libharu failed while a document was being built.
class PdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A PDF document built in memory on libharu with the standard fonts Helvetica and
// Helvetica-Bold (not embedded, WinAnsiEncoding). Positions are in points from the top-left
// corner of the current page; text is placed by its baseline.
class PdfWriter {
public:
    enum class Font { Regular, Bold };

    // Throws PdfError when libharu cannot start a document.
    PdfWriter();
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    // Starts a new page of that format; later drawing goes there. With a `scale`, everything
    // drawn on the page is scaled by it: positions and sizes are given in units of 1/scale
    // points (a page laid out at its full text sizes, shrunk onto narrow paper).
    void addPage(const PageFormat &format, double scale = 1);
    [[nodiscard]] int pageCount() const { return m_pages; }

    // Width of the text in points.
    [[nodiscard]] double textWidth(QStringView text, Font font, double size) const;
    // Height above and depth below the baseline of the font's glyphs, in points (depth >= 0).
    [[nodiscard]] double ascent(Font font, double size) const;
    [[nodiscard]] double descent(Font font, double size) const;

    // `charSpacing` is added after every character, `wordSpacing` after every space.
    void drawText(const QString &text, Font font, double size, double x, double baseline, QColor color = Qt::black,
                  double charSpacing = 0, double wordSpacing = 0);
    // Consecutive rectangles of one colour are filled as one path, when something else is
    // drawn or the page ends.
    void fillRect(const QRectF &rect, QColor color);
    void strokeRect(const QRectF &rect, double width, QColor color, bool dashed = false);
    // Draws the picture stretched over `rect`, its transparency kept.
    void drawImage(const QImage &image, const QRectF &rect);

    // The finished document.
    [[nodiscard]] QByteArray save();

private:
    void check(const char *step) const;
    // Closes the text object that consecutive texts share, or fills the path that
    // consecutive rectangles share, before anything else is drawn.
    void endText();
    void endPath();
    void setFill(QColor color);
    [[nodiscard]] HPDF_Font font(Font font) const;

    HPDF_Doc m_doc = nullptr;
    HPDF_Page m_page = nullptr;
    // The width of every WinAnsi byte in each font (thousandths of the size): line breaking
    // measures the same texts many times, and a text's width is the sum of its characters'.
    // The standard fonts' metrics are built into libharu, so the table is read once a run.
    using WidthTable = std::array<std::array<HPDF_INT, 256>, 2>;
    const WidthTable *m_widths = nullptr;
    [[nodiscard]] WidthTable readWidths() const;
    HPDF_Font m_regular = nullptr;
    HPDF_Font m_bold = nullptr;
    double m_pageHeight = 0;
    int m_pages = 0;
    // The text state of the current page as last set: libharu writes (and clears a buffer
    // for) every operator, so one that would not change anything is left out. A new page
    // starts from PDF's defaults, which nothing here relies on.
    // The fill colour is shared by texts and filled rectangles.
    struct TextState {
        HPDF_Font font = nullptr;
        double size = -1;
        QColor fill;
        double charSpacing = 0;
        double wordSpacing = 0;
    };
    TextState m_text;
    bool m_inText = false;
    bool m_inPath = false;
};
