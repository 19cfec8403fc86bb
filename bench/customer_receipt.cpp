// The customer's receipt of a paid charge as PDF bytes, its QR code drawn as squares from the
// charge's Pix code, against the same receipt with the server's QR picture drawn instead (as
// when no code could be read from it): the cost of a QR code that prints sharp.
// Usage: tarvo-bench-customer-receipt [runs, default 9]
#include "BenchReport.h"

#include "format/WordFormat.h"
#include "payments/PaymentDocuments.h"
#include "sandbox/BrCode.h"
#include "sandbox/QrImage.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>

namespace {
// Each figure is the mean of this many receipts in a row.
constexpr int kBuildsPerRun = 20;

Payment paidCharge()
{
    sandbox::BrCodeFields fields;
    fields.pixKey = QStringLiteral("padaria@example.com.br");
    fields.merchantName = QStringLiteral("Padaria Pao Dourado");
    fields.merchantCity = QStringLiteral("Sao Paulo");
    fields.amountCentavos = 2590;
    fields.txid = QStringLiteral("TARVO1044");
    const QByteArray code = *sandbox::BrCode::build(fields);
    Payment payment;
    payment.id = 1044;
    payment.status = QStringLiteral("approved");
    payment.value = WordFormat::getFormatedMoney(QStringLiteral("25.90"));
    payment.createdAt = QDateTime(QDate(2026, 12, 13), QTime(14, 5));
    // The picture as the payment server sends it.
    payment.qrCodeBase64 = QString::fromLatin1(sandbox::QrImage::png(code).toBase64());
    payment.pixCode = QString::fromLatin1(code);
    return payment;
}

double meanMs(const Payment &payment, const ShopNames &shop, const PageFormat &format, qsizetype *bytes)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kBuildsPerRun; ++i)
        *bytes = PaymentDocuments::customerReceipt(payment, shop, format).size();
    return double(timer.nsecsElapsed()) / 1e6 / kBuildsPerRun;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const ShopNames shop{QStringLiteral("Padaria Pão Dourado"), QStringLiteral("Pão Dourado Ltda.")};
    const Payment vector = paidCharge();
    Payment picture = vector;
    picture.pixCode.reset();
    const PageFormat format = PageFormat::roll80();
    qsizetype vectorBytes = 0, pictureBytes = 0;
    for (int i = 0; i < runs; ++i) {
        bench::report("customer_receipt_ms", meanMs(vector, shop, format, &vectorBytes));
        bench::report("customer_receipt_picture_ms", meanMs(picture, shop, format, &pictureBytes));
    }
    std::fprintf(stderr, "customer's receipt on the 80 mm roll: %lld bytes drawn, %lld bytes with the picture\n",
                 qint64(vectorBytes), qint64(pictureBytes));
    return 0;
}
