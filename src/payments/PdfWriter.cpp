/*
 * Builds a PDF through libharu, taking positions measured down from the top of the page and
 * turning them into PDF's upward coordinates. A page must be added first, since the drawing
 * methods do nothing without one. Consecutive texts share one text object and consecutive
 * rectangles of one colour share one path; each drawing method closes whatever open state would
 * conflict with its own. The remembered font, spacing and fill colour let repeated settings be
 * skipped, and saving closes what is still open before the bytes are read out.
 */
#include "payments/PdfWriter.h"

#include "payments/WinAnsi.h"

#include <QVarLengthArray>

#include <vector>

namespace {
// libharu reports errors through this callback and by the code HPDF_GetError() returns;
// the writer checks the code after each step, so the callback has nothing to do.
void ignoreError(HPDF_STATUS, HPDF_STATUS, void *) {}

HPDF_REAL real(double value)
{
    return HPDF_REAL(value);
}

HPDF_Doc newDocument()
{
    // With no document there is no error code to ask for, so a null result is reported here.
    HPDF_Doc doc = HPDF_New(ignoreError, nullptr);
    if (!doc)
        throw PdfError("libharu could not start a document");
    return doc;
}
} // namespace

PdfWriter::PdfWriter()
    : m_doc(newDocument())
{
    // A constructor that throws never gets its destructor called, so the document has to be freed
    // here.
    try {
        m_regular = HPDF_GetFont(m_doc, "Helvetica", "WinAnsiEncoding");
        m_bold = HPDF_GetFont(m_doc, "Helvetica-Bold", "WinAnsiEncoding");
        check("loading the standard fonts");
        // Measured once, by the first writer, and shared by later ones. Both fonts must be set
        // before this, as the measuring uses them. If it throws, the next writer tries again.
        static const WidthTable widths = readWidths();
        m_widths = &widths;
    } catch (...) {
        HPDF_Free(m_doc);
        throw;
    }
    // Pictures are compressed; page text is not: deflating every page took a third of the
    // time of a long statement, for a few tens of kilobytes that nobody downloads.
    HPDF_SetCompressionMode(m_doc, HPDF_COMP_IMAGE);
}

PdfWriter::WidthTable PdfWriter::readWidths() const
{
    WidthTable table{};
    for (const Font which : {Font::Regular, Font::Bold}) {
        auto &widths = table[which == Font::Bold ? 1 : 0];
        // Widths are in thousandths of the font size, indexed by WinAnsi byte. Byte 0 ends a
        // string, so its entry stays zero.
        for (int byte = 1; byte < 256; ++byte) {
            const HPDF_BYTE one = HPDF_BYTE(byte);
            widths[byte] = HPDF_INT(HPDF_Font_TextWidth(font(which), &one, 1).width);
        }
    }
    check("measuring the standard fonts");
    return table;
}

PdfWriter::~PdfWriter()
{
    HPDF_Free(m_doc);
}

// libharu keeps an error until it is reset, so one call covers all the steps since the previous
// check. The code is shown as at least four hexadecimal digits: 4118 reads 0x1016.
void PdfWriter::check(const char *step) const
{
    const HPDF_STATUS error = HPDF_GetError(m_doc);
    if (error != HPDF_OK)
        throw PdfError(QStringLiteral("libharu failed %1 (error 0x%2)")
                           .arg(QString::fromLatin1(step))
                           .arg(qulonglong(error), 4, 16, QLatin1Char('0'))
                           .toStdString());
}

HPDF_Font PdfWriter::font(Font which) const
{
    return which == Font::Bold ? m_bold : m_regular;
}

void PdfWriter::addPage(const PageFormat &format, double scale)
{
    // Open text or rectangles belong to the previous page and must be finished before m_page
    // changes.
    endText();
    endPath();
    m_page = HPDF_AddPage(m_doc);
    check("adding a page");
    HPDF_Page_SetWidth(m_page, real(format.width));
    HPDF_Page_SetHeight(m_page, real(format.height));
    check("sizing a page");
    if (scale > 0 && scale != 1) {
        HPDF_Page_Concat(m_page, real(scale), 0, 0, real(scale), 0, 0);
        check("scaling a page");
    }
    // The height in the caller's units, before scaling: 842 points at a scale of 0.5 give 1684
    // units, so the top edge still lands at 842.
    m_pageHeight = format.height / (scale > 0 ? scale : 1);
    ++m_pages;
    // A new page starts with PDF's default graphics state. Keeping the old values would skip
    // settings that this page still needs.
    m_text = TextState{};
}

// Adds up whole-number widths and scales once: 2500 at size 12 gives 30 points. Extra character or
// word spacing is not included, so a caller that uses it must add it.
double PdfWriter::textWidth(QStringView text, Font which, double size) const
{
    const auto &widths = (*m_widths)[which == Font::Bold ? 1 : 0];
    qint64 total = 0;
    forEachWinAnsiByte(text, [&](char byte) { total += widths[uchar(byte)]; });
    return double(total) * size / 1000.0;
}

double PdfWriter::ascent(Font which, double size) const
{
    return HPDF_Font_GetAscent(font(which)) * size / 1000.0;
}

double PdfWriter::descent(Font which, double size) const
{
    // The font gives its descent as a negative number below the baseline; the sign is turned so
    // callers get a positive distance: -200 at size 10 gives 2.
    return -HPDF_Font_GetDescent(font(which)) * size / 1000.0;
}

void PdfWriter::drawText(const QString &text, Font which, double size, double x, double baseline, QColor color,
                         double charSpacing, double wordSpacing)
{
    if (!m_page)
        return;
    // The extra byte leaves room for the zero that ends the string libharu reads.
    QVarLengthArray<char, 256> bytes(text.size() + 1);
    if (toWinAnsi(text, bytes.data()) == 0)
        return;
    if (!m_inText) {
        // PDF does not allow a text object to begin inside an unfinished path, so pending
        // rectangles are filled first.
        endPath();
        HPDF_Page_BeginText(m_page);
        m_inText = true;
    }
    if (m_text.font != font(which) || m_text.size != size) {
        HPDF_Page_SetFontAndSize(m_page, font(which), real(size));
        m_text.font = font(which);
        m_text.size = size;
    }
    setFill(color);
    if (m_text.charSpacing != charSpacing) {
        HPDF_Page_SetCharSpace(m_page, real(charSpacing));
        m_text.charSpacing = charSpacing;
    }
    if (m_text.wordSpacing != wordSpacing) {
        HPDF_Page_SetWordSpace(m_page, real(wordSpacing));
        m_text.wordSpacing = wordSpacing;
    }
    // The baseline is counted from the top: 100 on a page 842 units high is written at 742.
    HPDF_Page_TextOut(m_page, real(x), real(m_pageHeight - baseline), bytes.constData());
    check("writing text");
}

void PdfWriter::fillRect(const QRectF &rect, QColor color)
{
    if (!m_page || rect.isEmpty())
        return;
    endText();
    // The colour cannot change inside a path.
    if (m_inPath && m_text.fill != color)
        endPath();
    setFill(color);
    // PDF places a rectangle by its lower edge: top 10 and height 20 on an 842-unit page give 812.
    // It is only added to the path here and gets painted by endPath.
    HPDF_Page_Rectangle(m_page, real(rect.left()), real(m_pageHeight - rect.bottom()), real(rect.width()),
                        real(rect.height()));
    m_inPath = true;
    check("drawing a rectangle");
}

void PdfWriter::setFill(QColor color)
{
    // Text and rectangles share PDF's single fill colour, hence one remembered value for both.
    if (m_text.fill == color)
        return;
    HPDF_Page_SetRGBFill(m_page, real(color.redF()), real(color.greenF()), real(color.blueF()));
    m_text.fill = color;
}

void PdfWriter::strokeRect(const QRectF &rect, double width, QColor color, bool dashed)
{
    if (!m_page)
        return;
    endText();
    endPath();
    // Line width, stroke colour and dashes last only until the restore, so they need no tracking
    // and cannot leak into later drawing. The fill colour is untouched, which keeps m_text
    // correct.
    HPDF_Page_GSave(m_page);
    HPDF_Page_SetLineWidth(m_page, real(width));
    HPDF_Page_SetRGBStroke(m_page, real(color.redF()), real(color.greenF()), real(color.blueF()));
    if (dashed) {
        const HPDF_UINT16 pattern[] = {6, 4};
        HPDF_Page_SetDash(m_page, pattern, 2, 0);
    }
    HPDF_Page_Rectangle(m_page, real(rect.left()), real(m_pageHeight - rect.bottom()), real(rect.width()),
                        real(rect.height()));
    HPDF_Page_Stroke(m_page);
    HPDF_Page_GRestore(m_page);
    check("drawing a frame");
}

void PdfWriter::drawImage(const QImage &source, const QRectF &rect)
{
    if (!m_page || source.isNull() || rect.isEmpty())
        return;
    endText();
    endPath();
    const bool alpha = source.hasAlphaChannel();
    const bool gray = source.allGray();
    // Both formats hold 32-bit pixels that can be read as QRgb. ARGB32 keeps colours not
    // multiplied by alpha, as the separate transparency mask expects.
    const QImage pixels = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = pixels.width();
    const int h = pixels.height();

    // libharu takes rows without padding: one byte per pixel for grey, three for colour.
    const int channels = gray ? 1 : 3;
    // Sizes are widened before multiplying so that a large picture does not overflow int. A 10 by
    // 10 picture takes 300 bytes in colour, or 100 in grey.
    std::vector<HPDF_BYTE> colour(size_t(w) * size_t(h) * size_t(channels));
    std::vector<HPDF_BYTE> mask(alpha ? size_t(w) * size_t(h) : 0);
    size_t c = 0;
    size_t m = 0;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x];
            if (gray) {
                // In a grey picture red, green and blue are equal, so one of them is enough.
                colour[c++] = HPDF_BYTE(qRed(p));
            } else {
                colour[c++] = HPDF_BYTE(qRed(p));
                colour[c++] = HPDF_BYTE(qGreen(p));
                colour[c++] = HPDF_BYTE(qBlue(p));
            }
            if (alpha)
                mask[m++] = HPDF_BYTE(qAlpha(p));
        }
    }
    HPDF_Image image = HPDF_LoadRawImageFromMem(m_doc, colour.data(), HPDF_UINT(w), HPDF_UINT(h),
                                                gray ? HPDF_CS_DEVICE_GRAY : HPDF_CS_DEVICE_RGB, 8);
    check("storing a picture");
    if (alpha) {
        HPDF_Image smask =
            HPDF_LoadRawImageFromMem(m_doc, mask.data(), HPDF_UINT(w), HPDF_UINT(h), HPDF_CS_DEVICE_GRAY, 8);
        check("storing a picture's transparency");
        // The alpha values become a grey picture used as a soft mask: 0 is transparent and 255
        // opaque.
        HPDF_Image_AddSMask(image, smask);
        check("storing a picture's transparency");
    }
    HPDF_Page_DrawImage(m_page, image, real(rect.left()), real(m_pageHeight - rect.bottom()), real(rect.width()),
                        real(rect.height()));
    check("drawing a picture");
}

void PdfWriter::endPath()
{
    if (!m_inPath)
        return;
    // One fill paints all the gathered rectangles in the current colour, which is why fillRect
    // calls this before changing it.
    HPDF_Page_Fill(m_page);
    m_inPath = false;
    check("filling rectangles");
}

void PdfWriter::endText()
{
    if (!m_inText)
        return;
    HPDF_Page_EndText(m_page);
    m_inText = false;
}

QByteArray PdfWriter::save()
{
    endText();
    endPath();
    HPDF_SaveToStream(m_doc);
    check("saving the document");
    QByteArray out;
    out.resize(qsizetype(HPDF_GetStreamSize(m_doc)));
    // Goes in as the room available and comes back as the bytes read, to which the result is then
    // cut.
    HPDF_UINT32 size = HPDF_UINT32(out.size());
    HPDF_ResetStream(m_doc);
    HPDF_ReadFromStream(m_doc, reinterpret_cast<HPDF_BYTE *>(out.data()), &size);
    // Reading to the very end reports HPDF_STREAM_EOF, which is not a failure.
    if (HPDF_GetError(m_doc) == HPDF_STREAM_EOF)
        HPDF_ResetError(m_doc);
    check("reading the document");
    out.truncate(qsizetype(size));
    return out;
}
