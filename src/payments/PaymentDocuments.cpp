#include "payments/PaymentDocuments.h"

#include "format/DateTimeUtils.h"
#include "format/WordFormat.h"
#include "payments/PaymentTotals.h"
#include "payments/PdfWriter.h"
#include "qrcode/QrCodeMatrix.h"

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

constexpr double kMm = 72 / 25.4;
// On a roll: 3 mm at each side inside what the head prints, 3 mm above and below.
constexpr double kRollSide = 3 * kMm;
constexpr double kRollMarginY = 3 * kMm;
constexpr double kSmallestRollText = 7;

// The writable part of a page, in layout units: points on a sheet; on a roll, points of a
// page laid out at full text sizes and drawn shrunk by `scale`. A roll's frame is as long as
// the writable part of an A4 sheet, the length its entries are counted in; its page is as
// long as what is drawn on it (rollPage).
struct Frame {
    double left;
    double top;
    double right;
    double bottom;
    double scale = 1;

    explicit Frame(const PageFormat &format, double scale = 1)
        : left(kMarginX)
        , top(kMarginY)
        , right(std::max(kMarginX, format.width - kMarginX))
        , bottom(std::max(kMarginY, format.height - kMarginY))
    {
        if (!format.isRoll())
            return;
        this->scale = scale;
        const double side = ((format.width - format.printableWidth()) / 2 + kRollSide) / scale;
        left = side;
        right = std::max(side, format.width / scale - side);
        top = kRollMarginY / scale;
        bottom = top + PageFormat::a4().height - 2 * kMarginY;
    }
    [[nodiscard]] double width() const { return right - left; }
    [[nodiscard]] double height() const { return bottom - top; }
    [[nodiscard]] double centre() const { return (left + right) / 2; }
    // The roll's one page, down to `contentBottom` and its margin below.
    [[nodiscard]] PageFormat rollPage(const PageFormat &format, double contentBottom) const
    {
        return {format.width, (contentBottom + top) * scale};
    }
};

// The scale at which a line `widest` points wide at full size fits across a roll, its
// `smallest` text staying at 7 points or more (a longer line then wraps); 1 on sheets.
double rollScale(const PageFormat &format, double widest, double smallest)
{
    if (!format.isRoll() || widest <= 0)
        return 1;
    return std::clamp(Frame(format).width() / widest, std::min(1.0, kSmallestRollText / smallest), 1.0);
}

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

// The charge's QR code drawn from its Pix code as black squares, one per dark module (a
// row's neighbours joined), with a quiet zone of QrCodeMatrix::quietZoneModules, in the
// largest square inside `box`: sharp at any printer's resolution. False when there is no
// code to draw.
bool drawQrModules(PdfWriter &pdf, const std::optional<QString> &pixCode, const QRectF &box)
{
    if (!pixCode || pixCode->isEmpty())
        return false;
    const QImage modules = QrCodeMatrix::encode(*pixCode);
    if (modules.isNull() || box.isEmpty())
        return false;
    const int count = modules.width();
    const double side = std::min(box.width(), box.height());
    const double module = side / (count + 2 * QrCodeMatrix::quietZoneModules);
    const double left = box.center().x() - side / 2 + QrCodeMatrix::quietZoneModules * module;
    const double top = box.center().y() - side / 2 + QrCodeMatrix::quietZoneModules * module;
    for (int y = 0; y < modules.height(); ++y) {
        const uchar *row = modules.constScanLine(y);
        for (int x = 0; x < count;) {
            if (row[x] >= 128) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < count && row[end] < 128)
                ++end;
            pdf.fillRect(QRectF(left + x * module, top + y * module, (end - x) * module, module), Qt::black);
            x = end;
        }
    }
    return true;
}

// The QR code in `box`: from the Pix code when there is one, else the server's picture, else
// a framed placeholder.
void drawChargeQr(PdfWriter &pdf, const Payment &payment, const QRectF &box);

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

void drawChargeQr(PdfWriter &pdf, const Payment &payment, const QRectF &box)
{
    if (drawQrModules(pdf, payment.pixCode, box))
        return;
    const QImage qr = qrPicture(payment);
    if (qr.isNull())
        drawQrPlaceholder(pdf, box);
    else
        pdf.drawImage(qr, fitted(qr.size(), box));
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
// On a roll, the scale at which the statement's widest line fits: its title, a long date or
// a value line.
double statementScale(const PdfWriter &pdf, const QList<Payment> &payments, const PageFormat &format)
{
    if (!format.isRoll())
        return 1;
    double widest = pdf.textWidth(PaymentDocuments::statementTitle(payments.size()), Font::Bold, kTitleSize);
    widest = std::max(widest, pdf.textWidth(QStringLiteral("Total: ") + PaymentDocuments::statementTotal(payments),
                                            Font::Bold, kTotalSize));
    for (const Payment &payment : payments) {
        widest = std::max(widest, pdf.textWidth(longDate(payment), Font::Bold, kEntrySize));
        widest = std::max(widest, pdf.textWidth(QStringLiteral("Valor: ") + payment.value.value_or(QString()),
                                                Font::Bold, kEntrySize));
    }
    return rollScale(format, widest, kEntrySize);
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
    const QString valueText = QStringLiteral("Valor: ") + payment.value.value_or(QString());
    // On a roll the link wraps as on a sheet; the value, when it stands as text, stays one line.
    const double scale = rollScale(format, pdf.textWidth(valueText, Font::Bold, kEntrySize), kLinkSize);
    const Frame frame(format, scale);

    const TextLines linkLines =
        wrapText(pdf, payment.linkPayment.value_or(QString()), Font::Regular, kLinkSize, frame.width());
    const double linkHeight = linkLines.size() * lineHeight(kLinkSize);
    QSizeF valueBox(std::min(windowSize.width() / 10, frame.width()),
                    std::min(windowSize.height() / 10, frame.height()));
    const QImage value = QImage::fromData(valuePicture);
    // The page is one page whatever its size: the QR code takes what the rest leaves.
    const double qrRoom = std::max(0.0, frame.height() - 2 * kReceiptGap - linkHeight - valueBox.height());
    QSizeF qrBox(std::min(windowSize.width() / 2, frame.width()), std::min(windowSize.height() * 0.6, qrRoom));
    // A roll's page is as long as its content: no room is left around the square code nor
    // around the value.
    if (format.isRoll()) {
        qrBox.setHeight(std::min(qrBox.height(), qrBox.width()));
        valueBox.setHeight(value.isNull() ? lineHeight(kEntrySize)
                                          : fitted(value.size(), QRectF(QPointF(), valueBox)).height());
    }

    pdf.addPage(format.isRoll() ? frame.rollPage(format, frame.top + qrBox.height() + 2 * kReceiptGap + linkHeight +
                                                             valueBox.height())
                                : format,
                frame.scale);
    double top = frame.top;
    const QRectF qrRect(frame.centre() - qrBox.width() / 2, top, qrBox.width(), qrBox.height());
    drawChargeQr(pdf, payment, qrRect);
    top += qrBox.height() + kReceiptGap;

    drawJustified(pdf, linkLines, Font::Regular, kLinkSize, frame, top);
    top += linkHeight + kReceiptGap;

    const QRectF valueRect(frame.centre() - valueBox.width() / 2, top, valueBox.width(), valueBox.height());
    if (!value.isNull()) {
        pdf.drawImage(value, fitted(value.size(), valueRect));
    } else {
        drawCentredLines(pdf, {measured(pdf, valueText, Font::Bold, kEntrySize)}, Font::Bold, kEntrySize, frame,
                         valueRect.center().y() - lineHeight(kEntrySize) / 2);
    }
    return pdf.save();
}

QByteArray PaymentDocuments::statement(const QList<Payment> &payments, const PageFormat &format)
{
    PdfWriter pdf;
    const Frame frame(format, statementScale(pdf, payments, format));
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

    if (format.isRoll()) {
        // A roll has no pages: the header and the period, all the entries and the total, on
        // a page as long as they are.
        QList<qsizetype> all;
        double bottom = firstEntryTop(0) + totalHeight();
        for (const auto &page : pages) {
            for (const qsizetype i : page)
                bottom += entries.at(i).height();
            all += page;
        }
        pdf.addPage(frame.rollPage(format, bottom), frame.scale);
        drawStatementPage(pdf, statement, entries, all, frame, firstEntryTop(0), true, true);
        return pdf.save();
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

namespace {
constexpr double kShopNameSize = 16;
constexpr double kCustomerTitleSize = 14;
constexpr double kCustomerTextSize = 12;
constexpr double kFootSize = 8;
constexpr double kCustomerGap = 8;
constexpr double kCustomerQrSide = 150;
const QColor kFootColour(0x55, 0x55, 0x55);

struct ReceiptLine {
    QString text;
    Font font;
    double size; // at full size
    double gapAbove = 0;
};
} // namespace

QByteArray PaymentDocuments::customerReceipt(const Payment &payment, const ShopNames &shop, const PageFormat &format)
{
    const auto present = [](const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); };
    QList<ReceiptLine> lines;
    if (present(shop.name))
        lines.append({shop.name->trimmed(), Font::Bold, kShopNameSize});
    if (present(shop.tradeName))
        lines.append({shop.tradeName->trimmed(), Font::Regular, kCustomerTextSize});
    lines.append({QStringLiteral("Comprovante de pagamento Pix"), Font::Bold, kCustomerTitleSize, kCustomerGap});
    lines.append({longDate(payment), Font::Regular, kCustomerTextSize, kCustomerGap});
    lines.append({QStringLiteral("Número: ") + (payment.id ? QString::number(*payment.id) : QStringLiteral("—")),
                  Font::Regular, kCustomerTextSize});
    lines.append({QStringLiteral("Valor: ") + (present(payment.value) ? *payment.value : QStringLiteral("—")),
                  Font::Bold, kCustomerTitleSize});
    lines.append({QStringLiteral("Status: ") + getStatus(payment), Font::Regular, kCustomerTextSize});
    const ReceiptLine foot{QStringLiteral("Tarvo · Pagamentos PIX"), Font::Regular, kFootSize, kCustomerGap};

    PdfWriter pdf;
    // On a roll every size shrinks by the one that brings the widest line across, the
    // small ones never below 7 points; a line still too wide wraps.
    double scale = 1;
    if (format.isRoll()) {
        const double room = Frame(format).width();
        for (const ReceiptLine &line : lines)
            scale = std::min(scale, room / std::max(1.0, pdf.textWidth(line.text, line.font, line.size)));
    }
    const auto sized = [scale](double size) { return std::max(std::min(size, kSmallestRollText), size * scale); };
    const Frame frame(format);
    const bool hasQr = present(payment.pixCode) || present(payment.qrCodeBase64);
    const double qrSide = std::min(frame.width(), kCustomerQrSide * (format.isRoll() ? 2 : 1));

    struct Placed {
        TextLines lines;
        Font font;
        double size;
        double top;
    };
    QList<Placed> placed;
    double top = frame.top;
    for (const ReceiptLine &line : lines) {
        const double size = sized(line.size);
        top += line.gapAbove * (format.isRoll() ? scale : 1);
        placed.append({wrapText(pdf, line.text, line.font, size, frame.width()), line.font, size, top});
        top += placed.last().lines.size() * lineHeight(size);
    }
    const double gap = kCustomerGap * (format.isRoll() ? std::max(scale, 0.5) : 1);
    top += gap;
    const QRectF qrBox(frame.centre() - qrSide / 2, top, qrSide, qrSide);
    if (hasQr)
        top += qrSide + gap;
    const double dividerTop = top;
    top += kDividerHeight;
    const double footSize = sized(foot.size);
    const TextLines footLines = wrapText(pdf, foot.text, foot.font, footSize, frame.width());
    const double footTop = top;
    top += footLines.size() * lineHeight(footSize);

    pdf.addPage(format.isRoll() ? frame.rollPage(format, top) : format);
    if (hasQr)
        drawChargeQr(pdf, payment, qrBox);
    pdf.fillRect(QRectF(frame.left, dividerTop + (kDividerHeight - kDividerWidth) / 2, frame.width(), kDividerWidth),
                 kDividerColour);
    for (const Placed &line : placed)
        drawCentredLines(pdf, line.lines, line.font, line.size, frame, line.top);
    const double baseline = baselineIn(pdf, foot.font, footSize, 0);
    for (qsizetype i = 0; i < footLines.size(); ++i)
        pdf.drawText(footLines.at(i).text, foot.font, footSize, frame.centre() - footLines.at(i).width / 2,
                     footTop + i * lineHeight(footSize) + baseline, kFootColour);
    return pdf.save();
}
