// Prints one of the documents on a printer of the system without a dialog, through the route
// the print preview's "Imprimir" takes (QtPrintService::printTo), and writes what was printed:
// the texts a reader of the printout must find, one a line, and the text of its QR code.
// scripts/print-check runs it against a private CUPS with a PDF printer.
// Usage: tarvo-print-check QUEUE receipt|statement|customer a4|roll80|roll58 [EXPECTED-FILE]
// Exits 0 once the job is with the print system; 1 with "Não foi possível imprimir: …" on
// stderr when it refused the job; 2 on wrong arguments.
#include "format/DateTimeUtils.h"
#include "format/WordFormat.h"
#include "payments/PaymentDocuments.h"
#include "print/QtPrintService.h"
#include "sandbox/BrCode.h"
#include "sandbox/QrImage.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <cstdio>

namespace {
QString pixCode()
{
    sandbox::BrCodeFields fields;
    fields.pixKey = QStringLiteral("padaria@example.com.br");
    fields.merchantName = QStringLiteral("Padaria Pao Dourado");
    fields.merchantCity = QStringLiteral("Sao Paulo");
    // In centavos: 2590 is the "25.90" that document() gives charge 1044, so the two change
    // together.
    fields.amountCentavos = 2590;
    fields.txid = QStringLiteral("TARVO1044");
    return QString::fromLatin1(*sandbox::BrCode::build(fields));
}

// The value is stored already formatted as money, which lets document() append it to "Valor: " as
// it is.
Payment paidCharge(qint64 id, const QString &price, const QDateTime &at)
{
    Payment payment;
    payment.id = id;
    payment.status = QStringLiteral("approved");
    payment.value = WordFormat::getFormatedMoney(price);
    payment.createdAt = at;
    return payment;
}

QString longDate(const Payment &payment)
{
    return WordFormat::firstUpperCase(DateTimeUtils::dateTimeInFull(*payment.createdAt));
}

// A job together with what its printout must show. The layout is called after document() has
// returned, so the lambdas capture their payments by value.
struct Document {
    PrintJob job;
    QStringList texts;
    QString qr; // empty: none expected
};

// Builds the job and its expected texts from the same sample charge, so the two cannot drift
// apart. An unknown name gives nullopt, which main turns into exit code 2.
std::optional<Document> document(const QString &which)
{
    Payment charge = paidCharge(1044, QStringLiteral("25.90"), QDateTime(QDate(2026, 12, 13), QTime(14, 5)));
    charge.pixCode = pixCode();
    // The picture is made from the same code that doc.qr expects, so a reader of the printed QR
    // code must get exactly that text.
    charge.qrCodeBase64 = QString::fromLatin1(sandbox::QrImage::png(charge.pixCode->toLatin1()).toBase64());
    charge.linkPayment = QStringLiteral("https://pix.example.com.br/pagar/TARVO1044");

    Document doc;
    doc.job.name = QStringLiteral("Document");
    if (which == QStringLiteral("receipt")) {
        Payment fresh = charge;
        // The receipt is laid out from a copy without a status, as for a charge just created; the
        // other two documents use the approved one.
        fresh.status.reset();
        doc.job.layout = [fresh](const PageFormat &format) {
            return PaymentDocuments::receipt(fresh, {}, QSizeF(800, 600), format);
        };
        doc.texts = {*charge.linkPayment, QStringLiteral("Valor: ") + *charge.value};
        doc.qr = *charge.pixCode;
    } else if (which == QStringLiteral("statement")) {
        const QList<Payment> charges{
            charge, paidCharge(1045, QStringLiteral("1234.50"), QDateTime(QDate(2026, 12, 13), QTime(15, 30)))};
        doc.job.layout = [charges](const PageFormat &format) { return PaymentDocuments::statement(charges, format); };
        // Title, period and total are asked of PaymentDocuments, so the expected lines follow its
        // wording. With two charges at four texts each that makes 2 + 8 + 1 = 11 lines, and doc.qr
        // stays empty.
        doc.texts << PaymentDocuments::statementTitle(charges.size()) << PaymentDocuments::statementPeriod(charges);
        for (const Payment &p : charges)
            doc.texts << QStringLiteral("Data do pagamento") << longDate(p) << QStringLiteral("Status: Aprovado")
                      << QStringLiteral("Valor: ") + *p.value;
        doc.texts << QStringLiteral("Total: ") + PaymentDocuments::statementTotal(charges);
    } else if (which == QStringLiteral("customer")) {
        const ShopNames shop{QStringLiteral("Padaria Pão Dourado"), QStringLiteral("Pão Dourado Ltda.")};
        doc.job.layout = [charge, shop](const PageFormat &format) {
            return PaymentDocuments::customerReceipt(charge, shop, format);
        };
        // "Número: 1044" is written out and has to match the id passed to paidCharge above.
        doc.texts = {*shop.name,
                     *shop.tradeName,
                     QStringLiteral("Comprovante de pagamento Pix"),
                     longDate(charge),
                     QStringLiteral("Número: 1044"),
                     QStringLiteral("Valor: ") + *charge.value,
                     QStringLiteral("Status: Aprovado"),
                     QStringLiteral("Tarvo · Pagamentos PIX")};
        doc.qr = *charge.pixCode;
    } else {
        return std::nullopt;
    }
    return doc;
}

std::optional<PageFormat> paper(const QString &name)
{
    if (name == QStringLiteral("a4"))
        return PageFormat::a4();
    if (name == QStringLiteral("roll80"))
        return PageFormat::roll80();
    if (name == QStringLiteral("roll58"))
        return PageFormat::roll58();
    return std::nullopt;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Set before document() runs, so texts formatted with the default locale come out in Brazilian
    // Portuguese whatever the system uses.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // QApplication has already taken out Qt's own options, such as -platform, so the positions
    // count from the queue at 1 to the optional file at 4.
    const QStringList args = QApplication::arguments();
    // Four entries are the program name and the three required arguments; with fewer, nothing is
    // indexed and both optionals stay empty.
    const std::optional<Document> doc = args.size() >= 4 ? document(args.at(2)) : std::nullopt;
    const std::optional<PageFormat> format = args.size() >= 4 ? paper(args.at(3)) : std::nullopt;
    if (!doc || !format) {
        std::fprintf(stderr, "usage: tarvo-print-check QUEUE receipt|statement|customer a4|roll80|roll58 [EXPECTED]\n");
        return 2;
    }
    // Written before printing, so the file is there even when the job is refused; if it cannot be
    // opened, nothing is printed. A receipt gives three lines: link, value and the "QR " line.
    if (args.size() >= 5) {
        QFile expected(args.at(4));
        if (!expected.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        expected.write((doc->texts.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        if (!doc->qr.isEmpty())
            expected.write(("QR " + doc->qr + QLatin1Char('\n')).toUtf8());
    }
    // A refusal arrives as an exception, and its message becomes the stderr line. The queue name
    // is passed on as given, without a check here.
    try {
        QtPrintService::printTo(doc->job, args.at(1), *format);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Não foi possível imprimir: %s\n", e.what());
        return 1;
    }
    return 0;
}
