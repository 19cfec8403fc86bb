#include "payments/PaymentDocuments.h"

#include "format/DateTimeUtils.h"
#include "format/WordFormat.h"
#include "payments/PaymentTotals.h"
#include "payments/PdfWriter.h"

#include <QColor>
#include <QImage>
#include <QRectF>

#include <algorithm>

namespace {
using Font = PdfWriter::Font;

constexpr double kMarginX = 30;
constexpr double kMarginY = 15;
constexpr double kLeading = 1.2; // line height as a multiple of the font size
constexpr double kReceiptGap = 10;
constexpr double kLinkSize = 12;
constexpr double kTitleSize = 20;
constexpr double kEntrySize = 13;
constexpr double kEntrySpace = 12;
constexpr double kTotalSize = 13;
constexpr double kDividerHeight = 12;
constexpr double kDividerWidth = 1.5;
const QColor kDividerColour(0x04, 0x74, 0x7A);
const QColor kPlaceholderColour(0x75, 0x75, 0x75);

// The writable part of a page.
struct Frame {
    double left;
    double top;
    double right;
    double bottom;

    explicit Frame(const PageFormat &format)
        : left(kMarginX)
        , top(kMarginY)
        , right(std::max(kMarginX, format.width - kMarginX))
        , bottom(std::max(kMarginY, format.height - kMarginY))
    {
    }
    [[nodiscard]] double width() const { return right - left; }
    [[nodiscard]] double height() const { return bottom - top; }
    [[nodiscard]] double centre() const { return (left + right) / 2; }
};

double lineHeight(double size)
{
    return size * kLeading;
}

// The baseline of a line whose box starts at `top`: the glyphs centred in the box.
double baselineIn(const PdfWriter &pdf, Font font, double size, double top)
{
    const double ascent = pdf.ascent(font, size);
    const double glyphs = ascent + pdf.descent(font, size);
    return top + (lineHeight(size) - glyphs) / 2 + ascent;
}

// No space at either end, none after another.
bool singleSpaced(QStringView text)
{
    bool afterSpace = true;
    for (const QChar c : text) {
        const bool space = c == u' ';
        if (space && afterSpace)
            return false;
        afterSpace = space;
    }
    return !afterSpace || text.isEmpty();
}

// A line of text and its width, measured once when the text is broken into lines.
struct TextLine {
    QString text;
    double width = 0;
};
using TextLines = QList<TextLine>;

TextLine measured(const PdfWriter &pdf, QString text, Font font, double size)
{
    const double width = pdf.textWidth(text, font, size);
    return {std::move(text), width};
}

// Greedy line breaking at spaces; "\n" always breaks. A word wider than the line is cut
// between characters (payment links are one long word). An empty paragraph is an empty line.
TextLines wrapText(const PdfWriter &pdf, const QString &text, Font font, double size, double width)
{
    const auto fits = [&](double measured) { return measured <= width + 1e-6; };
    // A line's width is the sum of its words' and spaces': each word is measured once.
    const double space = pdf.textWidth(QStringLiteral(" "), font, size);
    TextLines lines;
    for (const QStringView paragraph : QStringView(text).tokenize(u'\n')) {
        // Most paragraphs (a date, a title) fit as they are, single-spaced.
        if (singleSpaced(paragraph)) {
            const double whole = pdf.textWidth(paragraph, font, size);
            if (fits(whole)) {
                lines.append({paragraph.toString(), whole});
                continue;
            }
        }
        QString line;
        double lineWidth = 0;
        for (QStringView word : paragraph.tokenize(u' ', Qt::SkipEmptyParts)) {
            double wordWidth = pdf.textWidth(word, font, size);
            const double joined = line.isEmpty() ? wordWidth : lineWidth + space + wordWidth;
            if (fits(joined)) {
                if (!line.isEmpty())
                    line += QLatin1Char(' ');
                line += word;
                lineWidth = joined;
                continue;
            }
            if (!line.isEmpty())
                lines.append({line, lineWidth});
            while (word.size() > 1 && !fits(wordWidth)) {
                qsizetype n = 1;
                while (n + 1 < word.size() && fits(pdf.textWidth(word.left(n + 1), font, size)))
                    ++n;
                lines.append(measured(pdf, word.left(n).toString(), font, size));
                word = word.mid(n);
                wordWidth = pdf.textWidth(word, font, size);
            }
            line = word.toString();
            lineWidth = wordWidth;
        }
        lines.append({line, lineWidth});
    }
    return lines;
}

// Each line centred on the frame; returns the height used.
double drawCentredLines(PdfWriter &pdf, const TextLines &lines, Font font, double size, const Frame &frame, double top)
{
    const double baseline = baselineIn(pdf, font, size, 0);
    for (const TextLine &line : lines) {
        pdf.drawText(line.text, font, size, frame.centre() - line.width / 2, top + baseline);
        top += lineHeight(size);
    }
    return lines.size() * lineHeight(size);
}

// Justified text: every line but the last spread to the full width (over its spaces, or
// over its characters when it has none); the last line starts at the left. A single line is
// as wide as its text and so stands centred.
void drawJustified(PdfWriter &pdf, const TextLines &lines, Font font, double size, const Frame &frame, double top)
{
    if (lines.size() == 1) {
        drawCentredLines(pdf, lines, font, size, frame, top);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i).text;
        const double baseline = baselineIn(pdf, font, size, top + i * lineHeight(size));
        const double room = frame.width() - lines.at(i).width;
        double charSpacing = 0;
        double wordSpacing = 0;
        if (i + 1 < lines.size() && room > 0) {
            if (const qsizetype spaces = line.count(QLatin1Char(' ')))
                wordSpacing = room / double(spaces);
            else if (line.size() > 1)
                charSpacing = room / double(line.size() - 1);
        }
        pdf.drawText(line, font, size, frame.left, baseline, Qt::black, charSpacing, wordSpacing);
    }
}

// The largest rectangle of the picture's proportions inside `box`, centred in it.
QRectF fitted(QSizeF picture, const QRectF &box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const QSizeF size = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

// The picture in a charge's QR text: standard base64 of an image. Null when there is none.
QImage qrPicture(const Payment &payment)
{
    QString text = payment.qrCodeBase64.value_or(QString());
    text.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QLatin1Char(' '));
    if (text.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return QImage::fromData(*decoded);
}

void drawQrPlaceholder(PdfWriter &pdf, const QRectF &box)
{
    const double side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    pdf.strokeRect(square, 1, kPlaceholderColour, true);
    const QString text = QStringLiteral("QR Code indisponível");
    const double size = std::min(kLinkSize, side / 8);
    const double x = square.center().x() - pdf.textWidth(text, Font::Regular, size) / 2;
    pdf.drawText(text, Font::Regular, size, x,
                 baselineIn(pdf, Font::Regular, size, square.center().y() - lineHeight(size) / 2), kPlaceholderColour);
}

QString longDate(const Payment &payment)
{
    if (!payment.createdAt || !payment.createdAt->isValid())
        return QStringLiteral("Não informada");
    return WordFormat::firstUpperCase(DateTimeUtils::dateTimeInFull(*payment.createdAt));
}

// A charge of the statement, measured: its lines are laid out from these widths.
struct Entry {
    TextLines dateLines; // bold
    TextLine status;     // regular, after the bold label
    TextLine value;      // bold, "Valor: " and the value

    [[nodiscard]] double height() const
    {
        return kEntrySpace + dateLines.size() * lineHeight(kEntrySize) + kDividerHeight + 2 * lineHeight(kEntrySize);
    }
    // From the entry's top to the top of its divider band; the status line follows the band.
    [[nodiscard]] double dividerOffset() const { return kEntrySpace + dateLines.size() * lineHeight(kEntrySize); }
};

Entry entryOf(const PdfWriter &pdf, const Payment &payment, const Frame &frame)
{
    return Entry{
        wrapText(pdf, QStringLiteral("Data do pagamento\n") + longDate(payment), Font::Bold, kEntrySize, frame.width()),
        measured(pdf, getStatus(payment), Font::Regular, kEntrySize),
        measured(pdf, QStringLiteral("Valor: ") + payment.value.value_or(QStringLiteral("—")), Font::Bold, kEntrySize),
    };
}

// One page of the statement: the header, then its entries from the top. The dividers come
// first, all of them filled as one path; then the texts in reading order (a reader's search
// and copy follow the order they are written in).
// What stands around the entries: the period under the first page's header, the total
// after the last entry.
struct StatementFrame {
    TextLines titleLines;
    TextLines periodLines; // empty when no charge has a date
    TextLine total;
};

double periodHeight(const StatementFrame &statement)
{
    return statement.periodLines.size() * lineHeight(kEntrySize);
}

double totalHeight()
{
    return kEntrySpace + lineHeight(kTotalSize);
}

// "De 01/12/2026 a 13/12/2026", or the one day when all share it; empty without dates.
QString periodOf(const QList<Payment> &payments)
{
    QDate first;
    QDate last;
    for (const Payment &payment : payments) {
        if (!payment.createdAt || !payment.createdAt->isValid())
            continue;
        // The day each entry shows, as its own date says.
        const QDate day = payment.createdAt->date();
        if (!first.isValid() || day < first)
            first = day;
        if (!last.isValid() || day > last)
            last = day;
    }
    if (!first.isValid())
        return {};
    const QString from = DateTimeUtils::toDate(first.startOfDay());
    if (first == last)
        return from;
    return QStringLiteral("De %1 a %2").arg(from, DateTimeUtils::toDate(last.startOfDay()));
}

void drawStatementPage(PdfWriter &pdf, const StatementFrame &statement, const QList<Entry> &entries,
                       const QList<qsizetype> &onPage, const Frame &frame, double firstEntryTop, bool first, bool last)
{
    const TextLines &titleLines = statement.titleLines;
    double top = firstEntryTop;
    for (const qsizetype i : onPage) {
        const Entry &entry = entries.at(i);
        const double y = top + entry.dividerOffset() + kDividerHeight / 2;
        pdf.fillRect(QRectF(frame.left, y - kDividerWidth / 2, frame.width(), kDividerWidth), kDividerColour);
        top += entry.height();
    }

    const QString label = QStringLiteral("Status:  ");
    const double labelWidth = pdf.textWidth(label, Font::Bold, kEntrySize);
    const double boldBaseline = baselineIn(pdf, Font::Bold, kEntrySize, 0);
    const double regularBaseline = baselineIn(pdf, Font::Regular, kEntrySize, 0);
    drawCentredLines(pdf, titleLines, Font::Bold, kTitleSize, frame, frame.top);
    if (first)
        drawCentredLines(pdf, statement.periodLines, Font::Regular, kEntrySize, frame,
                         frame.top + titleLines.size() * lineHeight(kTitleSize));
    top = firstEntryTop;
    for (const qsizetype i : onPage) {
        const Entry &entry = entries.at(i);
        drawCentredLines(pdf, entry.dateLines, Font::Bold, kEntrySize, frame, top + kEntrySpace);
        // The label and the status together are centred; the value stands at the right.
        const double statusTop = top + entry.dividerOffset() + kDividerHeight;
        const double labelX = frame.centre() - (labelWidth + entry.status.width) / 2;
        pdf.drawText(label, Font::Bold, kEntrySize, labelX, statusTop + boldBaseline);
        pdf.drawText(entry.status.text, Font::Regular, kEntrySize, labelX + labelWidth, statusTop + regularBaseline);
        const double valueX = std::max(frame.left, frame.right - entry.value.width);
        pdf.drawText(entry.value.text, Font::Bold, kEntrySize, valueX,
                     statusTop + lineHeight(kEntrySize) + boldBaseline);
        top += entry.height();
    }
    if (last) {
        const double totalX = std::max(frame.left, frame.right - statement.total.width);
        pdf.drawText(statement.total.text, Font::Bold, kTotalSize, totalX,
                     top + kEntrySpace + baselineIn(pdf, Font::Bold, kTotalSize, 0));
    }
}
} // namespace

StatementTooLong::StatementTooLong(int fitting, int requested)
    : std::runtime_error("the statement does not fit in its page limit")
    , m_fitting(fitting)
    , m_requested(requested)
{
}

QString getStatus(const Payment &payment)
{
    return payment.status == QStringLiteral("approved") ? QStringLiteral("Aprovado") : QStringLiteral("Pendente");
}

QString PaymentDocuments::statementTitle(qsizetype count)
{
    return count < 2 ? QStringLiteral("Comprovante de pagamento") : QStringLiteral("Comprovantes de pagamentos");
}

QByteArray PaymentDocuments::receipt(const Payment &payment, const QByteArray &valuePicture, QSizeF windowSize,
                                     const PageFormat &format)
{
    PdfWriter pdf;
    pdf.addPage(format);
    const Frame frame(format);

    const TextLines linkLines =
        wrapText(pdf, payment.linkPayment.value_or(QString()), Font::Regular, kLinkSize, frame.width());
    const double linkHeight = linkLines.size() * lineHeight(kLinkSize);
    const QSizeF valueBox(std::min(windowSize.width() / 10, frame.width()),
                          std::min(windowSize.height() / 10, frame.height()));
    // The page is one page whatever its size: the QR code takes what the rest leaves.
    const double qrRoom = std::max(0.0, frame.height() - 2 * kReceiptGap - linkHeight - valueBox.height());
    const QSizeF qrBox(std::min(windowSize.width() / 2, frame.width()), std::min(windowSize.height() * 0.6, qrRoom));

    double top = frame.top;
    const QRectF qrRect(frame.centre() - qrBox.width() / 2, top, qrBox.width(), qrBox.height());
    const QImage qr = qrPicture(payment);
    if (qr.isNull())
        drawQrPlaceholder(pdf, qrRect);
    else
        pdf.drawImage(qr, fitted(qr.size(), qrRect));
    top += qrBox.height() + kReceiptGap;

    drawJustified(pdf, linkLines, Font::Regular, kLinkSize, frame, top);
    top += linkHeight + kReceiptGap;

    const QRectF valueRect(frame.centre() - valueBox.width() / 2, top, valueBox.width(), valueBox.height());
    const QImage value = QImage::fromData(valuePicture);
    if (!value.isNull()) {
        pdf.drawImage(value, fitted(value.size(), valueRect));
    } else {
        const QString text = QStringLiteral("Valor: ") + payment.value.value_or(QString());
        drawCentredLines(pdf, {measured(pdf, text, Font::Bold, kEntrySize)}, Font::Bold, kEntrySize, frame,
                         valueRect.center().y() - lineHeight(kEntrySize) / 2);
    }
    return pdf.save();
}

QByteArray PaymentDocuments::statement(const QList<Payment> &payments, const PageFormat &format)
{
    PdfWriter pdf;
    const Frame frame(format);
    StatementFrame statement;
    statement.titleLines = wrapText(pdf, statementTitle(payments.size()), Font::Bold, kTitleSize, frame.width());
    const QString period = periodOf(payments);
    if (!period.isEmpty())
        statement.periodLines = wrapText(pdf, period, Font::Regular, kEntrySize, frame.width());
    statement.total = measured(pdf, QStringLiteral("Total: ") + statementTotal(payments), Font::Bold, kTotalSize);
    const double entriesTop = frame.top + statement.titleLines.size() * lineHeight(kTitleSize);
    // The first page's entries start under the period.
    const auto firstEntryTop = [&](qsizetype page) { return entriesTop + (page == 0 ? periodHeight(statement) : 0); };

    QList<Entry> entries;
    entries.reserve(payments.size());
    for (const Payment &payment : payments)
        entries.append(entryOf(pdf, payment, frame));

    // Pages as runs of entries. An entry that does not fit under the previous ones starts a
    // page; one taller than a whole page stands alone on its own. The total follows the last
    // entry, on a page of its own when the last one is full.
    QList<QList<qsizetype>> pages{{}};
    QList<double> pageEnds{firstEntryTop(0)}; // where each page's last entry ends
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const double height = entries.at(i).height();
        if (!pages.last().isEmpty() && pageEnds.last() + height > frame.bottom + 1e-6) {
            pages.append(QList<qsizetype>());
            pageEnds.append(firstEntryTop(pages.size() - 1));
        }
        pages.last().append(i);
        pageEnds.last() += height;
    }
    const auto totalFitsAfter = [&](qsizetype page) {
        return pageEnds.at(page) + totalHeight() <= frame.bottom + 1e-6;
    };
    // A total that does not fit under the last entry takes that entry with it to a new
    // page: no page holds the total alone (unless its only entry filled a whole page).
    if (!totalFitsAfter(pages.size() - 1)) {
        QList<qsizetype> moved;
        if (pages.last().size() > 1) {
            const qsizetype entry = pages.last().takeLast();
            pageEnds.last() -= entries.at(entry).height();
            moved.append(entry);
        }
        pages.append(moved);
        pageEnds.append(firstEntryTop(pages.size() - 1) + (moved.isEmpty() ? 0 : entries.at(moved.first()).height()));
    }
    if (pages.size() > maxStatementPages) {
        qsizetype fitting = 0;
        for (int p = 0; p < maxStatementPages; ++p)
            fitting += pages.at(p).size();
        // The total needs its line on the last page: one entry gives way when it has none.
        if (!totalFitsAfter(maxStatementPages - 1) && fitting > 0)
            --fitting;
        throw StatementTooLong(int(fitting), int(payments.size()));
    }

    for (qsizetype p = 0; p < pages.size(); ++p) {
        pdf.addPage(format);
        drawStatementPage(pdf, statement, entries, pages.at(p), frame, firstEntryTop(p), p == 0, p == pages.size() - 1);
    }
    return pdf.save();
}

QString PaymentDocuments::statementTotal(const QList<Payment> &payments)
{
    return PaymentTotals::ofPayments(payments).text(QStringLiteral("pagamento"), QStringLiteral("pagamentos"));
}

QString PaymentDocuments::statementPeriod(const QList<Payment> &payments)
{
    return periodOf(payments);
}
