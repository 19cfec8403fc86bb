/*
 * Checks the PDF statements and receipts that PaymentDocuments makes by reading the finished pages
 * back. Helpers at the top build charges, Pix codes and pictures; a slot ending in _data fills the
 * rows that the slot of the same name then runs through. The PDF bytes go to PdfProbe for page
 * count, size, text and fonts, and to a rendered image in which ink is found by colour. Pixels
 * divided by the render scale give points, the unit of the page formats and margins. QR codes are
 * decoded from the rendered page, so they are tested as a reader would see them. The tests share
 * only constants, so their order does not matter.
 */
#include "PdfProbe.h"

#include "format/WordFormat.h"
#include "payments/PaymentDocuments.h"
#include "payments/PdfWriter.h"
#include "payments/WinAnsi.h"
#include "qrcode/QrCodeText.h"
#include "sandbox/BrCode.h"
#include "sandbox/QrImage.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

// Lets ShopNames be a column type in customerReceipt_data(), which QFETCH later reads back by that
// type. The macro has to stand outside any namespace, so it comes before the anonymous one.
Q_DECLARE_METATYPE(ShopNames)

namespace {
// The price is a plain decimal text with a point, such as 1234.5, and is stored already formatted
// as money, because the documents read the charge's value as text. No link, Pix code or QR picture
// is set; tests that need one add it.
Payment charge(qint64 id, const QString &status, const QString &price, const QDateTime &createdAt)
{
    Payment p;
    p.id = id;
    p.status = status;
    p.value = WordFormat::getFormatedMoney(price);
    p.createdAt = createdAt;
    return p;
}

// Approved charges a day and a few minutes apart, from 1 December 2024 on.
QList<Payment> charges(int count)
{
    // The content depends only on the index, so charges(n) is a prefix of charges(n + 1).
    // statementPageLimit() relies on this when it goes from the last list that fits to the next
    // longer one.
    QList<Payment> list;
    const QDateTime start(QDate(2024, 12, 1), QTime(9, 0));
    // For i = 2 this gives id 3, price 10 + 2 * 7.25 = 24.50 and 3 December at 09:02.
    // rollLayout_data() expects that price and the date of the first charge, so a change here has
    // to be followed there.
    for (int i = 0; i < count; ++i)
        list << charge(i + 1, QStringLiteral("approved"), QString::number(10 + i * 7.25, 'f', 2),
                       start.addDays(i).addSecs(i * 60));
    return list;
}

// The charge must have a date, as the optional is dereferenced unchecked. The weekday is left out,
// so the result is matched as a part of the printed date. The locale is fixed to keep the month
// names independent of the machine.
QString longDate(const Payment &p)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .toString(*p.createdAt, QStringLiteral("d 'de' MMMM 'de' yyyy - HH:mm"));
}

// Each channel may differ by less than 40, which lets in the blended pixels at a line's edge.
// Green must also exceed red by more than 50: red 43 with green 77 passes the channel limits but
// is refused, as the difference is only 34.
bool isDivider(const QColor &c)
{
    return qAbs(c.red() - 0x04) < 40 && qAbs(c.green() - 0x74) < 40 && qAbs(c.blue() - 0x7A) < 40 &&
           c.green() - c.red() > 50;
}

// A PIX code and its QR picture as the payment server sends it.
QByteArray brCode()
{
    // The amount is in centavos: 123450 is R$ 1.234,50, the same value newCharge() carries. The
    // result of build() is dereferenced without a check, so fields changed here must stay ones it
    // accepts.
    sandbox::BrCodeFields fields;
    fields.pixKey = QStringLiteral("padaria@example.com.br");
    fields.merchantName = QStringLiteral("Padaria Pão Dourado");
    fields.merchantCity = QStringLiteral("São Paulo");
    fields.amountCentavos = 123450;
    fields.txid = QStringLiteral("TARVO42");
    return *sandbox::BrCode::build(fields);
}

// A stand-in for the captured value label: a framed box in a colour nothing else uses.
const QColor valueColour(0xE0, 0x40, 0xC0);
// The default size has a ratio of 2 to 1. Scaled into the receipt's box of 80 x 60 points it is
// limited by the width and becomes 80 x 40, which is why receiptContent() expects a width of 80.
QByteArray valuePicture(QSize size = QSize(240, 120))
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Clearing it to transparent leaves only the rounded box
    // in colour, with see-through corners.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(valueColour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 10, 10);
    // The painter has to finish before the image is saved, so that everything painted is in the
    // pixels that are encoded.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The tolerance of 30 a channel takes in slight changes from rendering, while black text and white
// paper stay far outside it. The top and width of the found area therefore belong to the value
// picture alone.
bool isValueColour(const QColor &c)
{
    return qAbs(c.red() - valueColour.red()) < 30 && qAbs(c.green() - valueColour.green()) < 30 &&
           qAbs(c.blue() - valueColour.blue()) < 30;
}

// Makes a charge with no status, date or Pix code. Without a Pix code the receipt has to use the
// QR picture, so passing nullopt or a broken text as qr tests the case where no code can be drawn.
Payment newCharge(std::optional<QString> qr, std::optional<QString> link)
{
    Payment p;
    p.id = 42;
    // The space after R$ is a no-break space, as in money text that must not be split between the
    // sign and the amount.
    p.value = QStringLiteral("R$\u00A01.234,50");
    p.qrCodeBase64 = std::move(qr);
    p.linkPayment = std::move(link);
    return p;
}

QString qrBase64()
{
    return QString::fromLatin1(sandbox::QrImage::png(brCode()).toBase64());
}

// The decoder takes PNG bytes, so the rendered page is encoded again in memory. The whole page is
// passed, not a cut-out of the code, so the code must also be found among the text and the value
// picture.
std::optional<QByteArray> decodeQr(const QImage &page)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return sandbox::QrImage::decode(png);
}

// Another Pix code, for a picture that is not the charge's Pix code.
QByteArray otherBrCode()
{
    // The fields differ from those of brCode(), so the decoded text tells whether a document drew
    // the charge's Pix code or its picture.
    sandbox::BrCodeFields fields;
    fields.pixKey = QStringLiteral("mercado@example.com.br");
    fields.merchantName = QStringLiteral("Mercado Central");
    fields.merchantCity = QStringLiteral("Recife");
    fields.amountCentavos = 990;
    fields.txid = QStringLiteral("OUTRO7");
    return *sandbox::BrCode::build(fields);
}

// Has a link but neither a Pix code nor a QR picture; the tests set these themselves to choose
// where the QR code comes from. 13 December 2026 is a Sunday, which the expected texts spell out
// as Domingo.
Payment paidCharge()
{
    Payment p =
        charge(1044, QStringLiteral("approved"), QStringLiteral("25.90"), QDateTime(QDate(2026, 12, 13), QTime(14, 5)));
    p.linkPayment = QStringLiteral("https://127.0.0.1:8443/pay/1044");
    return p;
}

// The trade name comes first and the company name second, the order in which customerReceipt()
// looks for them on the page.
const ShopNames shop{QStringLiteral("Padaria Pão Dourado"), QStringLiteral("Pão Dourado Ltda.")};

// The documents that lay out on a roll, by name.
QByteArray document(const QString &which, const Payment &payment, const PageFormat &format)
{
    // An empty value picture makes the receipt print the value as text. It also means that a
    // picture found in this PDF can only be the QR code, which qrCodeFromThePixCode() depends on.
    if (which == QStringLiteral("receipt"))
        return PaymentDocuments::receipt(payment, QByteArray(), QSizeF(800, 600), format);
    // The statement ignores the payment passed in and lists three generated charges, so its
    // expected texts come from charges(), not from paidCharge().
    if (which == QStringLiteral("statement"))
        return PaymentDocuments::statement(charges(3), format);
    // Every other name ends up here. The rows use "customer", but a misspelt name would also give
    // the customer's receipt instead of an error.
    return PaymentDocuments::customerReceipt(payment, shop, format);
}

// The page as pdftoppm renders it at `dpi`, in grey.
QImage rendered(const QByteArray &pdf, int dpi)
{
    // The directory and both files in it are deleted on return. The picture is loaded into memory
    // before that, so the returned image does not depend on the file.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing flushes the buffered bytes; otherwise pdftoppm could read a PDF that is cut short.
    file.close();
    QProcess pdftoppm;
    // With -singlefile the output is named page.png without a page number, which is the name
    // loaded below. Only the first page is written, enough for the one-page documents rendered
    // here.
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                    QStringLiteral("-singlefile"), file.fileName(), dir.filePath(QStringLiteral("page"))});
    // A program that is not installed, runs longer than 30 seconds or reports an error gives a
    // null image. Callers either check isNull() or fail when no code can be read from it.
    if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0)
        return {};
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

// The text without any white space or line break: lines a narrow page wraps still match.
QString bare(const QString &text)
{
    // isSpace() also counts the no-break space and the Unicode line separators, so neither the
    // kind of space after R$ nor the way a line was broken affects a comparison. Both sides of a
    // comparison have to go through this function.
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// Searches the raw bytes for the entry that marks an image object. It depends on the exact spacing
// the PDF writer uses, so a writer that spaces its dictionaries differently would make it report
// no picture. qrCodeFromThePicture() guards against that by expecting a match.
bool holdsPicture(const QByteArray &pdf)
{
    return pdf.contains("/Subtype /Image");
}
} // namespace

// Qt Test finds the private slots by name and runs them in the order they are declared. A failed
// check returns from the slot at once, so clean-up that must still happen is left to destructors
// or a scope guard.
class TestPaymentDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statementEntry_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("approved") << "approved"
                                  << "1234.5" << QDateTime(QDate(2024, 12, 13), QTime(14, 5))
                                  << QStringList{"Sexta-feira, 13 de dezembro de 2024 - 14:05", "Status: Aprovado",
                                                 "Valor: R$ 1.234,50"};
        QTest::newRow("pending") << "pending"
                                 << "0.5" << QDateTime(QDate(2025, 3, 1), QTime(8, 0))
                                 << QStringList{"Sábado, 1 de março de 2025 - 08:00", "Status: Pendente",
                                                "Valor: R$ 0,50"};
        // Only approved is shown as Aprovado; a cancelled charge is expected to read Pendente like
        // a pending one. The price also checks two thousands separators, as 1000000 becomes
        // 1.000.000,00.
        QTest::newRow("any other status")
            << "canceled"
            << "1000000" << QDateTime(QDate(2023, 5, 4), QTime(13, 20))
            << QStringList{"Quinta-feira, 4 de maio de 2023 - 13:20", "Status: Pendente", "Valor: R$ 1.000.000,00"};
    }
    void statementEntry()
    {
        QFETCH(QString, status);
        QFETCH(QString, price);
        QFETCH(QDateTime, createdAt);
        QFETCH(QStringList, expected);

        const PdfProbe pdf(PaymentDocuments::statement({charge(1, status, price, createdAt)}, PageFormat::a4()));
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text(0);
        QVERIFY2(text.startsWith(QStringLiteral("Comprovante de pagamento")), qPrintable(text));
        // One charge takes the singular title. The check above would not notice a plural used
        // elsewhere on the page, so the plural is ruled out for the whole text.
        QVERIFY(!text.contains(QStringLiteral("Comprovantes")));
        QVERIFY(text.contains(QStringLiteral("Data do pagamento")));
        for (const QString &line : expected)
            QVERIFY2(text.contains(line), qPrintable(QStringLiteral("%1 not in: %2").arg(line, text)));
    }

    void statementHeaderOnEveryPage()
    {
        const QList<Payment> list = charges(25);
        const PdfProbe pdf(PaymentDocuments::statement(list, PageFormat::a4()));
        QVERIFY(pdf.pageCount() >= 3);
        const QString title = QStringLiteral("Comprovantes de pagamentos");
        int entries = 0;
        // Index of the next charge to be found. It runs on across the pages, so the dates on page
        // two must be those that follow the last one on page one.
        qsizetype next = 0;
        for (int page = 0; page < pdf.pageCount(); ++page) {
            const QString text = pdf.text(page);
            QVERIFY2(text.startsWith(title), qPrintable(text));
            QCOMPARE(text.count(title), 1);
            // Whole entries only: every part of an entry is on the page its date is on.
            const qsizetype onPage = text.count(QStringLiteral("Data do pagamento"));
            // The three counts must agree on each page. The total's line does not disturb them,
            // because it has neither the date label nor the text "Valor: R$".
            QVERIFY(onPage > 0);
            QCOMPARE(text.count(QStringLiteral("Status: Aprovado")), onPage);
            QCOMPARE(text.count(QStringLiteral("Valor: R$")), onPage);
            entries += int(onPage);
            // In list order.
            for (qsizetype i = 0; i < onPage; ++i, ++next)
                QVERIFY2(text.contains(longDate(list.at(next))), qPrintable(longDate(list.at(next))));
        }
        // Together with the running index this shows that no charge was dropped or repeated at a
        // page break.
        QCOMPARE(entries, list.size());
    }

    void statementTotalAndPeriod_data()
    {
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("total");
        const QDateTime dec13(QDate(2026, 12, 13), QTime(9, 30));
        // The three times are 09:30, 10:30 and 11:30 of one day, so the period is a single date.
        // The sum is 1234.50 + 50 + 50 = 1334.50.
        QTest::newRow("one day") << QList<Payment>{charge(1, "approved", "1234.5", dec13),
                                                   charge(2, "approved", "50", dec13.addSecs(3600)),
                                                   charge(3, "approved", "50", dec13.addSecs(7200))}
                                 << "13/12/2026"
                                 << "Total: 3 pagamentos · R$ 1.334,50";
        // The dates are the 13th, the 1st and the 10th, so the period has to come from the
        // earliest and latest date, not from the first and last charge. The exact sum is 0.305,
        // and the expected 0,31 needs the half centavo rounded up.
        QTest::newRow("a period, in any order")
            << QList<Payment>{charge(1, "approved", "0.1", dec13), charge(2, "approved", "0.2", dec13.addDays(-12)),
                              charge(3, "approved", "0.005", dec13.addDays(-3))}
            << "De 01/12/2026 a 13/12/2026"
            << "Total: 3 pagamentos · R$ 0,31";
        // A value that is no number still counts as a payment but adds nothing to the sum: two
        // payments, R$ 10,00, and a note that one has no value.
        Payment unreadable = charge(2, "approved", "1", dec13);
        unreadable.value = QStringLiteral("NaN");
        QTest::newRow("one charge and one without a value")
            << QList<Payment>{charge(1, "approved", "10", dec13), unreadable} << "13/12/2026"
            << "Total: 2 pagamentos · R$ 10,00 · 1 sem valor";
        // This charge has no date, so no period is expected. It also covers the singular word for
        // one payment and a value that begins with a no-break space after R$.
        QTest::newRow("one charge, the mask's money text") << QList<Payment>{newCharge({}, {})} << ""
                                                           << "Total: 1 pagamento · R$ 1.234,50";
    }
    // The period under the first page's header; the total after the last entry, on its
    // last page, in 13-point bold at the right margin.
    void statementTotalAndPeriod()
    {
        QFETCH(QList<Payment>, payments);
        QFETCH(QString, period);
        QFETCH(QString, total);
        const PdfProbe pdf(PaymentDocuments::statement(payments, PageFormat::a4()));
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text(0).simplified();
        const QString title = PaymentDocuments::statementTitle(payments.size());
        // Without a period the first entry's label must follow the title directly, so an empty
        // period may not leave other text behind.
        const QString header = period.isEmpty() ? title : title + QLatin1Char(' ') + period;
        QVERIFY2(text.startsWith(header + QStringLiteral(" Data do pagamento")), qPrintable(text));
        QVERIFY2(text.endsWith(total), qPrintable(text));

        // The last two lines of ink: the last value and the total, the same size, both
        // ending at the right margin.
        constexpr double scale = 3;
        const QImage image = pdf.render(0, scale);
        QList<QRect> lines;
        // Goes down the image one pixel row at a time. A row with ink that touches the one above
        // widens the current line's rectangle; after a blank row a new rectangle begins. Each
        // rectangle is thus one band of ink with white above and below.
        for (int y = 0; y < image.height(); ++y) {
            const QRect row = PdfProbe::bounds(image, PdfProbe::isInk, QRect(0, y, image.width(), 1));
            if (row.isEmpty())
                continue;
            if (!lines.isEmpty() && lines.last().bottom() == y - 1)
                lines.last() |= row;
            else
                lines.append(row);
        }
        QVERIFY(lines.size() >= 2);
        const QRect value = lines.at(lines.size() - 2);
        const QRect sum = lines.last();
        // On A4 this is 595.28 - 30 = 565.28 points, or about pixel 1696 at scale 3.
        // QRect::right() is the last pixel inside, hence the + 1 in the checks below to get the
        // edge.
        const double rightMargin = PageFormat::a4().width - 30;
        // At the margin, give or take the last glyph's side bearing.
        QVERIFY2(qAbs((sum.right() + 1) / scale - rightMargin) <= 3, qPrintable(QString::number(sum.right())));
        QVERIFY(qAbs((value.right() + 1) / scale - rightMargin) <= 3);
        // A line of 13-point text: capitals about 9 points high, 12 with descenders.
        QVERIFY2(sum.height() >= 9 * scale && sum.height() <= 14 * scale, qPrintable(QString::number(sum.height())));
        // At least 12 points, or 36 pixels, of white separate the last value from the total, so
        // the total does not look like part of the last entry.
        QVERIFY(sum.top() - value.bottom() >= 12 * scale);
    }

    // Over several pages: the period on the first only, the total on the last only, and no
    // page without an entry.
    void statementTotalOverPages()
    {
        for (const PageFormat &format : {PageFormat::a4(), PageFormat::a4().landscape()}) {
            for (const int count : {12, 25}) {
                const QList<Payment> list = charges(count);
                const PdfProbe pdf(PaymentDocuments::statement(list, format));
                QVERIFY(pdf.pageCount() >= 2);
                // statementTotal() returns the text without its label, so the label is added here
                // to match what is printed.
                const QString total = QStringLiteral("Total: ") + PaymentDocuments::statementTotal(list);
                const QString period = PaymentDocuments::statementPeriod(list);
                QVERIFY(period.startsWith(QLatin1String("De 01/12/2024 a ")));
                for (int page = 0; page < pdf.pageCount(); ++page) {
                    const QString text = pdf.text(page).simplified();
                    // Comparing with the page number checks both sides at once: the text must be
                    // on its page and missing from the others. With 12 charges the period is "De
                    // 01/12/2024 a 12/12/2024".
                    QCOMPARE(text.contains(period), page == 0);
                    QCOMPARE(text.contains(total), page == pdf.pageCount() - 1);
                    QVERIFY(text.contains(QStringLiteral("Data do pagamento")));
                }
            }
        }
    }

    void statementPageFormat_data()
    {
        QTest::addColumn<PageFormat>("format");
        QTest::newRow("A4") << PageFormat::a4();
        QTest::newRow("Letter") << PageFormat::letter();
        QTest::newRow("A4 landscape") << PageFormat::a4().landscape();
        // A6 is narrow and short, so the margins take a much larger share of the page than on A4:
        // 237.64 of 297.64 points remain for the text.
        QTest::newRow("A6") << PageFormat{297.64, 419.53};
    }
    void statementPageFormat()
    {
        QFETCH(PageFormat, format);
        const PdfProbe pdf(PaymentDocuments::statement(charges(12), format));
        QVERIFY(pdf.pageCount() >= 2);
        constexpr double scale = 2;
        for (int page = 0; page < pdf.pageCount(); ++page) {
            QVERIFY(qAbs(pdf.pageSize(page).width() - format.width) < 0.01);
            QVERIFY(qAbs(pdf.pageSize(page).height() - format.height) < 0.01);

            // The dividers run from margin to margin; nothing is drawn in the margins.
            const QImage image = pdf.render(page, scale);
            // The margins are 30 points at the sides and 15 at the top and bottom. One point of
            // tolerance is two pixels at this scale, enough for a softened edge.
            const QRect dividers = PdfProbe::bounds(image, isDivider);
            QVERIFY(!dividers.isEmpty());
            QVERIFY2(qAbs(dividers.left() / scale - 30) <= 1, qPrintable(QString::number(dividers.left() / scale)));
            QVERIFY2(qAbs((dividers.right() + 1) / scale - (format.width - 30)) <= 1,
                     qPrintable(QString::number(dividers.right() / scale)));
            const QRect ink = PdfProbe::bounds(image, [](const QColor &c) { return c != Qt::white; });
            QVERIFY(ink.left() / scale >= 30 - 1);
            QVERIFY(ink.right() / scale <= format.width - 30 + 1);
            // The upper limit makes sure the first line starts close to the margin instead of
            // leaving an empty band at the top of a page.
            QVERIFY2(ink.top() / scale >= 15 && ink.top() / scale <= 15 + 24, qPrintable(QString::number(ink.top())));
            QVERIFY(ink.bottom() / scale <= format.height - 15 + 1);
        }
    }

    void statementFonts()
    {
        const QStringList fonts = PdfProbe(PaymentDocuments::statement(charges(2), PageFormat::a4())).fonts();
        if (fonts.isEmpty())
            QFAIL("pdffonts found no fonts or is missing (scripts/setup installs poppler-utils)");
        QStringList names;
        for (const QString &row : fonts) {
            // The font type "Type 1" itself contains a space and splits into two columns.
            // Positions after it are therefore counted from the end, where the object ID takes two
            // columns: emb is the fifth from last.
            const QStringList columns = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            names << columns.first();
            QVERIFY2(row.contains(QStringLiteral("Type 1")) && row.contains(QStringLiteral("WinAnsi")),
                     qPrintable(row));
            // Columns after the encoding: emb sub uni object ID.
            QCOMPARE(columns.at(columns.size() - 5), QStringLiteral("no"));
        }
        // The order in which pdffonts lists the fonts is not part of the test. The parentheses
        // around the list below keep its comma from splitting the macro's arguments.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold")}));
    }

    void statementPageLimit_data()
    {
        QTest::addColumn<PageFormat>("format");
        QTest::newRow("A4") << PageFormat::a4();
        QTest::newRow("A4 landscape") << PageFormat::a4().landscape();
        QTest::newRow("80 mm roll") << PageFormat::roll80();
        QTest::newRow("58 mm roll") << PageFormat::roll58();
    }
    void statementPageLimit()
    {
        QFETCH(PageFormat, format);
        // If no exception is thrown this stays -1 and the check after the catch fails, so a limit
        // that is no longer enforced cannot pass unnoticed.
        int fitting = -1;
        try {
            (void)PaymentDocuments::statement(charges(400), format);
        } catch (const StatementTooLong &e) {
            fitting = e.fitting();
            QCOMPARE(e.requested(), 400);
        }
        // More entries than pages means that more than one entry fits on a page on average. The
        // two checks that follow pin the limit from both sides: the reported number must fit, and
        // one more must throw.
        QVERIFY(fitting > PaymentDocuments::maxStatementPages);
        // A roll has one page, as long as the entries of 20 A4 pages at most.
        QCOMPARE(PdfProbe(PaymentDocuments::statement(charges(fitting), format)).pageCount(),
                 format.isRoll() ? 1 : PaymentDocuments::maxStatementPages);
        QVERIFY_THROWS_EXCEPTION(StatementTooLong, (void)PaymentDocuments::statement(charges(fitting + 1), format));
    }

    void winAnsi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Valor: R$ 10" << QByteArray("Valor: R$ 10");
        QTest::newRow("accents") << "ç ã é º Á" << QByteArray("\xE7 \xE3 \xE9 \xBA \xC1");
        // The bytes are written as two literals because a hex escape takes every hex digit after
        // it; in one literal the 1 would become part of the escape. The control character row is
        // split for the same reason.
        QTest::newRow("no-break space") << "R$\u00A01"
                                        << QByteArray("R$\xA0"
                                                      "1");
        QTest::newRow("0x80-0x9F") << "€ “—” …" << QByteArray("\x80 \x93\x97\x94 \x85");
        QTest::newRow("outside the set") << "ŝ→" << QByteArray("??");
        // The emoji is two UTF-16 units but must become one question mark, not two.
        QTest::newRow("beyond the basic plane") << "a😀b" << QByteArray("a?b");
        // A tab turns into a space, while another control character becomes a question mark.
        QTest::newRow("controls") << QString::fromUtf8("a\tb\x01"
                                                       "c")
                                  << QByteArray("a b?c");
    }
    void winAnsi()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toWinAnsi(text), bytes);

        // A text is as wide as libharu measures its bytes, in both fonts.
        const PdfWriter writer;
        // The document owns the fonts fetched from it below, so it is freed by the guard when the
        // function ends, including when a comparison fails and returns early.
        HPDF_Doc doc = HPDF_New(nullptr, nullptr);
        const auto cleanup = qScopeGuard([doc] { HPDF_Free(doc); });
        const std::pair<PdfWriter::Font, const char *> fonts[] = {{PdfWriter::Font::Regular, "Helvetica"},
                                                                  {PdfWriter::Font::Bold, "Helvetica-Bold"}};
        for (const auto &[font, name] : fonts) {
            const HPDF_TextWidth measured =
                HPDF_Font_TextWidth(HPDF_GetFont(doc, name, "WinAnsiEncoding"),
                                    reinterpret_cast<const HPDF_BYTE *>(bytes.constData()), HPDF_UINT(bytes.size()));
            // libharu gives widths in thousandths of the font size, so at size 1000 the writer's
            // result in points is the same number and no scaling is needed.
            QCOMPARE(writer.textWidth(text, font, 1000), double(measured.width));
        }
    }

    void receiptContent_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("payment link") << "https://127.0.0.1:8443/pay/42";
        QTest::newRow("accented text") << "Cobrança nº 42 — pão & café";
    }
    void receiptContent()
    {
        QFETCH(QString, link);
        const PdfProbe pdf(
            PaymentDocuments::receipt(newCharge(qrBase64(), link), valuePicture(), QSizeF(800, 600), PageFormat::a4()));
        QCOMPARE(pdf.pageCount(), 1);
        QVERIFY(qAbs(pdf.pageSize(0).width() - 595.28) < 0.01 && qAbs(pdf.pageSize(0).height() - 841.89) < 0.01);
        QVERIFY2(pdf.text(0).contains(squeezed(link)), qPrintable(pdf.text(0)));

        const QImage page = pdf.render(0, 2);
        // newCharge() sets no Pix code, so what is decoded here comes from the server's picture
        // placed on the page.
        QCOMPARE(decodeQr(page), std::optional<QByteArray>(brCode()));
        // The QR code, centred, in a box of 400 x 360 points (half the window by 0.6 of it).
        const QRect qr = PdfProbe::bounds(page, PdfProbe::isInk, QRect(0, 0, page.width(), 2 * 380));
        QVERIFY(qAbs(qr.center().x() / 2.0 - 595.28 / 2) < 2);
        QVERIFY(qr.height() / 2.0 > 250 && qr.bottom() / 2.0 < 15 + 360);
        // The value label under the link, in a box of 80 x 60 points.
        const QRect value = PdfProbe::bounds(page, isValueColour);
        QVERIFY(!value.isEmpty());
        QVERIFY(value.top() > qr.bottom());
        QVERIFY(qAbs(value.width() / 2.0 - 80) <= 1);
        QVERIFY(qAbs(value.center().x() / 2.0 - 595.28 / 2) < 2);
    }

    // The link's line is there even without a link, so the value picture stays in place.
    void receiptLinkLine()
    {
        // Returns the top of the value picture in points and the page itself, so that the
        // positions can be compared and the link's line can be examined afterwards.
        const auto valueTop = [](std::optional<QString> link) {
            const PdfProbe pdf(PaymentDocuments::receipt(newCharge(qrBase64(), link), valuePicture(), QSizeF(800, 600),
                                                         PageFormat::a4()));
            const QImage page = pdf.render(0, 2);
            return std::pair{PdfProbe::bounds(page, isValueColour).top() / 2.0, page};
        };
        const auto [oneLine, withLink] = valueTop(QStringLiteral("https://127.0.0.1:8443/pay/42"));
        const auto [empty, withoutLink] = valueTop(QString());
        const auto [absent, noLinkAtAll] = valueTop(std::nullopt);
        // This link has 147 characters and needs a second line. The value picture must then move
        // down by more than 12 points, which shows that the space follows the number of lines and
        // is not fixed.
        const auto [twoLines, longLink] =
            valueTop(QStringLiteral("https://127.0.0.1:8443/pay/") + QString(120, QLatin1Char('x')));
        // One pixel is half a point at this scale, so 0.6 allows a shift of one pixel and no more.
        QVERIFY(qAbs(empty - oneLine) < 0.6);
        QVERIFY(qAbs(absent - oneLine) < 0.6);
        QVERIFY2(twoLines - oneLine > 12, qPrintable(QStringLiteral("%1 %2").arg(twoLines).arg(oneLine)));

        // Between the QR box and the value picture: the link's line, ink only when there is a link.
        const QRect band(0, 2 * (15 + 360 + 2), withLink.width(), 2 * 12);
        QVERIFY(!PdfProbe::bounds(withLink, PdfProbe::isInk, band).isEmpty());
        QVERIFY(PdfProbe::bounds(withoutLink, PdfProbe::isInk, band).isEmpty());
    }

    void receiptWithoutQrPicture_data()
    {
        QTest::addColumn<std::optional<QString>>("qr");
        // The three rows fail at different steps: the text cannot be decoded, it decodes to bytes
        // that are no image, or there is no text at all. All must lead to the same notice in place
        // of the code.
        QTest::newRow("not base64") << std::optional<QString>(QStringLiteral("@@ not base64 @@"));
        QTest::newRow("base64 of a text")
            << std::optional<QString>(QString::fromLatin1(QByteArray("no picture").toBase64()));
        QTest::newRow("none") << std::optional<QString>();
    }
    void receiptWithoutQrPicture()
    {
        QFETCH(std::optional<QString>, qr);
        const QString link = QStringLiteral("https://127.0.0.1:8443/pay/42");
        const PdfProbe pdf(
            PaymentDocuments::receipt(newCharge(qr, link), valuePicture(), QSizeF(800, 600), PageFormat::a4()));
        QCOMPARE(pdf.pageCount(), 1);
        QVERIFY(pdf.text(0).contains(QStringLiteral("QR Code indisponível")));
        QVERIFY(pdf.text(0).contains(link));
        // The missing code must not take the rest of the receipt with it; the link and the value
        // picture are still drawn.
        QVERIFY(!PdfProbe::bounds(pdf.render(0, 1), isValueColour).isEmpty());
    }

    void receiptWithoutValuePicture()
    {
        const PdfProbe pdf(PaymentDocuments::receipt(newCharge(qrBase64(), QString()), QByteArray(), QSizeF(800, 600),
                                                     PageFormat::a4()));
        QVERIFY(pdf.text(0).contains(QStringLiteral("Valor: R$ 1.234,50")));
    }

    // Whatever the window and the paper, one page with everything inside the margins.
    void receiptFitsThePage_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<PageFormat>("format");
        QTest::newRow("800x600 on A4") << QSizeF(800, 600) << PageFormat::a4();
        // Half by 0.6 of this window is a box of 960 x 648 points, while A4 has only 535.28
        // between its side margins. The box has to shrink to the paper, and on landscape it is
        // also taller than the page.
        QTest::newRow("1920x1080 on A4") << QSizeF(1920, 1080) << PageFormat::a4();
        QTest::newRow("1920x1080 on A4 landscape") << QSizeF(1920, 1080) << PageFormat::a4().landscape();
        QTest::newRow("1280x800 on Letter landscape") << QSizeF(1280, 800) << PageFormat::letter().landscape();
        QTest::newRow("3840x2160 on A6") << QSizeF(3840, 2160) << PageFormat{297.64, 419.53};
    }
    void receiptFitsThePage()
    {
        QFETCH(QSizeF, window);
        QFETCH(PageFormat, format);
        // The 90 digits have no place to break at, so the link must be split within a word to stay
        // inside the margins, and its extra lines take height away from the QR code.
        const QString link =
            QStringLiteral("https://127.0.0.1:8443/pay/42?origem=tarvo&referencia=") + QString(90, QLatin1Char('7'));
        const PdfProbe pdf(PaymentDocuments::receipt(newCharge(qrBase64(), link), valuePicture(), window, format));
        QCOMPARE(pdf.pageCount(), 1);
        const QImage page = pdf.render(0, 2);
        const QRect ink = PdfProbe::bounds(page, [](const QColor &c) { return c != Qt::white; });
        QVERIFY(ink.left() / 2.0 >= 30 - 0.5);
        QVERIFY2(ink.right() / 2.0 <= format.width - 30 + 0.5, qPrintable(QString::number(ink.right() / 2.0)));
        QVERIFY(ink.top() / 2.0 >= 15 - 0.5);
        QVERIFY2(ink.bottom() / 2.0 <= format.height - 15 + 0.5, qPrintable(QString::number(ink.bottom() / 2.0)));
        QVERIFY(!PdfProbe::bounds(page, isValueColour).isEmpty());
        // Even on A6, where the code is shrunk the most, it must stay large enough to be read at
        // two pixels a point.
        QCOMPARE(decodeQr(page), std::optional<QByteArray>(brCode()));
    }
    void customerReceipt_data()
    {
        QTest::addColumn<Payment>("payment");
        QTest::addColumn<ShopNames>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        const Payment paid = paidCharge();
        // The order matters twice: customerReceipt() looks for the texts in this order, and the
        // rows below replace lines by position, 3 for the date, 4 for the number and 5 for the
        // value.
        const QStringList lines{"Padaria Pão Dourado",
                                "Pão Dourado Ltda.",
                                "Comprovante de pagamento Pix",
                                "Domingo, 13 de dezembro de 2026 - 14:05",
                                "Número: 1044",
                                "Valor: R$ 25,90",
                                "Status: Aprovado",
                                "Tarvo · Pagamentos PIX"};
        QTest::newRow("paid charge") << paid << shop << lines << QStringList();
        Payment undated = paid;
        undated.createdAt.reset();
        QStringList noDate = lines;
        noDate[3] = QStringLiteral("Não informada");
        QTest::newRow("no date") << undated << shop << noDate << QStringList{"Domingo"};
        Payment unpriced = paid;
        unpriced.value.reset();
        unpriced.id.reset();
        QStringList noValue = lines;
        noValue[4] = QStringLiteral("Número: —");
        noValue[5] = QStringLiteral("Valor: —");
        QTest::newRow("no value, no number") << unpriced << shop << noValue << QStringList{"R$"};
        // A name of blanks only and a missing name both count as no name. The first two lines are
        // cut from the list, and the absent texts make sure nothing of them is printed.
        QTest::newRow("no shop name") << paid << ShopNames{QStringLiteral("  "), std::nullopt} << lines.mid(2)
                                      << QStringList{"Padaria", "Ltda."};
    }
    void customerReceipt()
    {
        QFETCH(Payment, payment);
        QFETCH(ShopNames, names);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        for (const PageFormat &format : {PageFormat::a4(), PageFormat::roll80()}) {
            const PdfProbe pdf(PaymentDocuments::customerReceipt(payment, names, format));
            QCOMPARE(pdf.pageCount(), 1);
            // Top to bottom, in this order.
            const QString text = bare(pdf.text(0));
            qsizetype at = 0;
            for (const QString &line : expected) {
                // The search starts where the line before was found, so lines in the wrong order
                // fail. The company name repeats words of the trade name, but only its full text,
                // with Ltda., matches.
                const qsizetype found = text.indexOf(bare(line), at);
                QVERIFY2(found >= 0, qPrintable(line + QStringLiteral(" in ") + pdf.text(0)));
                at = found;
            }
            for (const QString &line : absent)
                QVERIFY2(!pdf.text(0).contains(line), qPrintable(line));
            QVERIFY(!PdfProbe::bounds(pdf.render(0, 1), isDivider).isEmpty());
        }
    }

    // On a roll every document is one page as long as its content, inside 3 mm of the
    // printable width, with its texts.
    void rollLayout_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<PageFormat>("format");
        QTest::addColumn<QStringList>("texts");
        // The long date on one line: shrunk to fit 66 mm, but at 7 points it is wider than
        // 42 mm and wraps.
        QTest::addColumn<bool>("dateOnOneLine");
        // In the statement and customer lists below, the date must stay the second text, because
        // rollLayout() takes it from that position. For the receipt the last column is not used,
        // so its value has no effect.
        const QStringList receipt{"https://127.0.0.1:8443/pay/1044", "Valor: R$ 25,90"};
        const QStringList statement{"Comprovantes de pagamentos", "Domingo, 1 de dezembro de 2024 - 09:00",
                                    "Valor: R$ 24,50"};
        const QStringList customer{"Padaria Pão Dourado", "Domingo, 13 de dezembro de 2026 - 14:05",
                                   "Tarvo · Pagamentos PIX"};
        for (const auto &[name, format] : {std::pair{"80 mm", PageFormat::roll80()}, {"58 mm", PageFormat::roll58()}}) {
            const bool wide = format == PageFormat::roll80();
            QTest::addRow("receipt on %s", name) << "receipt" << format << receipt << true;
            QTest::addRow("statement on %s", name) << "statement" << format << statement << wide;
            QTest::addRow("customer's receipt on %s", name) << "customer" << format << customer << wide;
        }
    }
    void rollLayout()
    {
        QFETCH(QString, which);
        QFETCH(PageFormat, format);
        QFETCH(QStringList, texts);
        Payment payment = paidCharge();
        // With a Pix code set, the receipts carry a QR code as well, so the height and margin
        // checks cover it too.
        payment.pixCode = QString::fromLatin1(brCode());
        const PdfProbe pdf(document(which, payment, format));
        QCOMPARE(pdf.pageCount(), 1);
        const QSizeF size = pdf.pageSize(0);
        QVERIFY(qAbs(size.width() - format.width) < 0.01);
        QVERIFY2(size.height() < 500, qPrintable(QString::number(size.height())));
        const QString text = bare(pdf.text(0));
        for (const QString &line : texts)
            QVERIFY2(text.contains(bare(line)), qPrintable(line + QStringLiteral(" in ") + pdf.text(0)));

        QFETCH(bool, dateOnOneLine);
        if (which != QStringLiteral("receipt")) {
            // The text check above ignores line breaks and cannot tell a wrapped date from a whole
            // one. Here the page is split into its lines, including at the Unicode line and
            // paragraph separators, and the date must lie within a single one or within none.
            const QString date = squeezed(texts.at(1));
            const QStringList lines =
                pdf.text(0).split(QRegularExpression(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]")));
            const bool oneLine = std::any_of(lines.begin(), lines.end(),
                                             [&](const QString &line) { return squeezed(line).contains(date); });
            QCOMPARE(oneLine, dateOnOneLine);
        }

        const double mm = 72 / 25.4;
        // The print head does not reach the full paper width, so half of the unprintable rest is
        // added to the 3 mm margin, which is about 8.5 points.
        const double side = (format.width - format.printableWidth()) / 2 + 3 * mm;
        const QImage page = pdf.render(0, 4);
        // Nearly white pixels are left out, so faint smoothing around the glyphs does not count as
        // ink in the margin.
        const QRect ink = PdfProbe::bounds(page, [](const QColor &c) { return c.lightness() < 250; });
        QVERIFY2(ink.left() / 4.0 >= side - 0.5, qPrintable(QString::number(ink.left() / 4.0)));
        QVERIFY2(ink.right() / 4.0 <= format.width - side + 0.5, qPrintable(QString::number(ink.right() / 4.0)));
        QVERIFY(ink.top() / 4.0 >= 3 * mm - 0.5);
        // As long as its content: 3 mm under the last ink, give or take a line's leading.
        QVERIFY2(size.height() - ink.bottom() / 4.0 <= 3 * mm + 6,
                 qPrintable(QString::number(size.height() - ink.bottom() / 4.0)));
    }

    // Drawn from the Pix code, not from the picture (here of another code): vector squares
    // that decode at a printer's resolutions.
    void qrCodeFromThePixCode_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<PageFormat>("format");
        QTest::addColumn<int>("dpi");
        for (const int dpi : {100, 203, 300}) {
            QTest::addRow("receipt on A4 at %d dpi", dpi) << "receipt" << PageFormat::a4() << dpi;
            QTest::addRow("receipt on 58 mm at %d dpi", dpi) << "receipt" << PageFormat::roll58() << dpi;
            QTest::addRow("customer's receipt on 80 mm at %d dpi", dpi) << "customer" << PageFormat::roll80() << dpi;
            QTest::addRow("customer's receipt on 58 mm at %d dpi", dpi) << "customer" << PageFormat::roll58() << dpi;
        }
    }
    void qrCodeFromThePixCode()
    {
        QFETCH(QString, which);
        QFETCH(PageFormat, format);
        QFETCH(int, dpi);
        // The charge gets a Pix code and a picture of a different one. Decoding the page then
        // shows which of the two was drawn; with equal codes a wrong choice would go unnoticed.
        Payment payment = paidCharge();
        payment.pixCode = QString::fromLatin1(brCode());
        payment.qrCodeBase64 = QString::fromLatin1(sandbox::QrImage::png(otherBrCode()).toBase64());
        const QByteArray pdf = document(which, payment, format);
        // Squares drawn as vectors leave no image object in the file. Reading the code alone would
        // not prove this, since a picture of the right code would decode as well.
        QVERIFY(!holdsPicture(pdf));
        const QImage page = rendered(pdf, dpi);
        QVERIFY(!page.isNull());
        QCOMPARE(readQrCodeText(page), payment.pixCode);
    }

    // Without a Pix code the server's picture is drawn, as it is.
    void qrCodeFromThePicture()
    {
        Payment payment = paidCharge();
        payment.qrCodeBase64 = QString::fromLatin1(sandbox::QrImage::png(otherBrCode()).toBase64());
        const QByteArray pdf = PaymentDocuments::customerReceipt(payment, shop, PageFormat::a4());
        QVERIFY(holdsPicture(pdf));
        // The picture's own code is expected although it does not belong to this charge: it is
        // passed on without being compared with the charge's data.
        QCOMPARE(readQrCodeText(rendered(pdf, 150)), std::optional<QString>(QString::fromLatin1(otherBrCode())));
    }
};

// Supplies main() with the application object and runs the slots. The moc output is included after
// the class because it needs the full definition of a Q_OBJECT class declared in a source file.
QTEST_MAIN(TestPaymentDocuments)
#include "tst_PaymentDocuments.moc"
