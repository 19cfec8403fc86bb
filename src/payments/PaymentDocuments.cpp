#include "payments/PaymentDocuments.h"

#include "format/DateTimeUtils.h"
#include "format/WordFormat.h"
#include "payments/PdfWriter.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QStringList>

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

// Greedy line breaking at spaces; "\n" always breaks. A word wider than the line is cut
// between characters (payment links are one long word). An empty paragraph is an empty line.
QStringList wrapText(const PdfWriter &pdf, const QString &text, Font font, double size, double width)
{
    const auto fits = [&](double measured) { return measured <= width + 1e-6; };
    // A line's width is the sum of its words' and spaces': each word is measured once.
    const double space = pdf.textWidth(QStringLiteral(" "), font, size);
    QStringList lines;
    for (const QStringView paragraph : QStringView(text).tokenize(u'\n')) {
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
                lines << line;
            while (word.size() > 1 && !fits(wordWidth)) {
                qsizetype n = 1;
                while (n + 1 < word.size() && fits(pdf.textWidth(word.left(n + 1), font, size)))
                    ++n;
                lines << word.left(n).toString();
                word = word.mid(n);
                wordWidth = pdf.textWidth(word, font, size);
            }
            line = word.toString();
            lineWidth = wordWidth;
        }
        lines << line;
    }
    return lines;
}

// Each line centred on the frame; returns the height used.
double drawCentredLines(PdfWriter &pdf, const QStringList &lines, Font font, double size, const Frame &frame,
                        double top)
{
    for (const QString &line : lines) {
        const double x = frame.centre() - pdf.textWidth(line, font, size) / 2;
        pdf.drawText(line, font, size, x, baselineIn(pdf, font, size, top));
        top += lineHeight(size);
    }
    return lines.size() * lineHeight(size);
}

// Justified text: every line but the last spread to the full width (over its spaces, or
// over its characters when it has none); the last line starts at the left. A single line is
// as wide as its text and so stands centred.
void drawJustified(PdfWriter &pdf, const QStringList &lines, Font font, double size, const Frame &frame, double top)
{
    if (lines.size() == 1) {
        drawCentredLines(pdf, lines, font, size, frame, top);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const double baseline = baselineIn(pdf, font, size, top + i * lineHeight(size));
        const double room = frame.width() - pdf.textWidth(line, font, size);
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

struct Entry {
    QStringList dateLines;
    QString status;
    QString value;

    [[nodiscard]] double height() const
    {
        return kEntrySpace + dateLines.size() * lineHeight(kEntrySize) + kDividerHeight + 2 * lineHeight(kEntrySize);
    }
};

void drawEntry(PdfWriter &pdf, const Entry &entry, const Frame &frame, double top)
{
    top += kEntrySpace;
    top += drawCentredLines(pdf, entry.dateLines, Font::Bold, kEntrySize, frame, top);

    pdf.drawHorizontalLine(frame.left, frame.right, top + kDividerHeight / 2, kDividerWidth, kDividerColour);
    top += kDividerHeight;

    const QString label = QStringLiteral("Status:  ");
    const double labelWidth = pdf.textWidth(label, Font::Bold, kEntrySize);
    const double statusX = frame.centre() - (labelWidth + pdf.textWidth(entry.status, Font::Regular, kEntrySize)) / 2;
    pdf.drawText(label, Font::Bold, kEntrySize, statusX, baselineIn(pdf, Font::Bold, kEntrySize, top));
    pdf.drawText(entry.status, Font::Regular, kEntrySize, statusX + labelWidth,
                 baselineIn(pdf, Font::Regular, kEntrySize, top));
    top += lineHeight(kEntrySize);

    const QString value = QStringLiteral("Valor: ") + entry.value;
    const double valueX = std::max(frame.left, frame.right - pdf.textWidth(value, Font::Bold, kEntrySize));
    pdf.drawText(value, Font::Bold, kEntrySize, valueX, baselineIn(pdf, Font::Bold, kEntrySize, top));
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

    QStringList linkLines =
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
        drawCentredLines(pdf, {text}, Font::Bold, kEntrySize, frame,
                         valueRect.center().y() - lineHeight(kEntrySize) / 2);
    }
    return pdf.save();
}

QByteArray PaymentDocuments::statement(const QList<Payment> &payments, const PageFormat &format)
{
    PdfWriter pdf;
    const Frame frame(format);
    const QStringList titleLines =
        wrapText(pdf, statementTitle(payments.size()), Font::Bold, kTitleSize, frame.width());
    const double firstEntryTop = frame.top + titleLines.size() * lineHeight(kTitleSize);

    QList<Entry> entries;
    entries.reserve(payments.size());
    for (const Payment &payment : payments) {
        entries.append(Entry{
            wrapText(pdf, QStringLiteral("Data do pagamento\n") + longDate(payment), Font::Bold, kEntrySize,
                     frame.width()),
            getStatus(payment),
            payment.value.value_or(QStringLiteral("—")),
        });
    }

    // Pages as runs of entries. An entry that does not fit under the previous ones starts a
    // page; one taller than a whole page stands alone on its own.
    QList<QList<qsizetype>> pages{{}};
    double top = firstEntryTop;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const double height = entries.at(i).height();
        if (!pages.last().isEmpty() && top + height > frame.bottom + 1e-6) {
            pages.append(QList<qsizetype>());
            top = firstEntryTop;
        }
        pages.last().append(i);
        top += height;
    }
    if (pages.size() > maxStatementPages) {
        qsizetype fitting = 0;
        for (int p = 0; p < maxStatementPages; ++p)
            fitting += pages.at(p).size();
        throw StatementTooLong(int(fitting), int(payments.size()));
    }

    for (const auto &page : pages) {
        pdf.addPage(format);
        drawCentredLines(pdf, titleLines, Font::Bold, kTitleSize, frame, frame.top);
        top = firstEntryTop;
        for (const qsizetype i : page) {
            drawEntry(pdf, entries.at(i), frame, top);
            top += entries.at(i).height();
        }
    }
    return pdf.save();
}
