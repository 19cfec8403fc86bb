// The statement of 20 pages as PDF bytes, against its floor in the same run: libharu writing
// the same texts on the same number of pages, one line each, in one font, with no layout (no
// measuring, wrapping or centring) and no dividers.
// Usage: tarvo-bench-statement [runs, default 9]
#include "BenchReport.h"

#include "format/DateTimeUtils.h"
#include "format/WordFormat.h"
#include "payments/PaymentDocuments.h"
#include "payments/WinAnsi.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <hpdf.h>

#include <algorithm>

namespace {
QList<Payment> charges(int count)
{
    QList<Payment> list;
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        Payment payment;
        payment.id = 1000 + i;
        payment.value = QStringLiteral("R$\u00A0%1,%2").arg(10 + i * 7 % 990).arg(i % 100, 2, 10, QLatin1Char('0'));
        payment.status = i % 3 ? QStringLiteral("approved") : QStringLiteral("pending");
        payment.createdAt = start.addSecs(qint64(i) * 3571);
        list.append(payment);
    }
    return list;
}

// Every text the statement writes, page by page: the title at the top of each page, and per
// charge the label, the long date, the status label, the status and the value line, as the
// statement spells them. The charges are shared evenly between the pages.
QList<QList<QByteArray>> textsOf(const QList<Payment> &payments, int pages)
{
    const QByteArray title = toWinAnsi(PaymentDocuments::statementTitle(payments.size()));
    const qsizetype perPage = (payments.size() + pages - 1) / pages;
    QList<QList<QByteArray>> texts;
    for (qsizetype i = 0; i < payments.size(); ++i) {
        if (i % perPage == 0)
            texts.append({title});
        const Payment &payment = payments.at(i);
        texts.last() << toWinAnsi(QStringLiteral("Data do pagamento"))
                     << toWinAnsi(WordFormat::firstUpperCase(DateTimeUtils::dateTimeInFull(*payment.createdAt)))
                     << toWinAnsi(QStringLiteral("Status:  ")) << toWinAnsi(getStatus(payment))
                     << toWinAnsi(QStringLiteral("Valor: ") + *payment.value);
    }
    return texts;
}

QByteArray bareDocument(const QList<QList<QByteArray>> &pages, const PageFormat &format)
{
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    for (const QList<QByteArray> &texts : pages) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(page, HPDF_REAL(format.width));
        HPDF_Page_SetHeight(page, HPDF_REAL(format.height));
        HPDF_Page_SetFontAndSize(page, regular, 12);
        HPDF_Page_BeginText(page);
        HPDF_Page_MoveTextPos(page, 30, HPDF_REAL(format.height - 30));
        for (const QByteArray &text : texts) {
            HPDF_Page_ShowText(page, text.constData());
            HPDF_Page_MoveTextPos(page, 0, -12);
        }
        HPDF_Page_EndText(page);
    }
    HPDF_SaveToStream(pdf);
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(pdf)), Qt::Uninitialized);
    HPDF_UINT32 size = HPDF_UINT32(bytes.size());
    HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size);
    HPDF_Free(pdf);
    return bytes;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const PageFormat format = PageFormat::a4();
    // As many charges as fill the statement's 20 pages.
    int count = 0;
    try {
        PaymentDocuments::statement(charges(5000), format);
    } catch (const StatementTooLong &tooLong) {
        count = tooLong.fitting();
    }
    const QList<Payment> payments = charges(count);
    const QList<QList<QByteArray>> texts = textsOf(payments, PaymentDocuments::maxStatementPages);
    qsizetype appBytes = 0, floorBytes = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        appBytes = PaymentDocuments::statement(payments, format).size();
        bench::report("statement_ms", double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        floorBytes = bareDocument(texts, format).size();
        bench::report("statement_floor_ms", double(timer.nsecsElapsed()) / 1e6);
    }
    std::fprintf(stderr, "%d charges on %d pages: %lld bytes (floor %lld bytes)\n", count,
                 PaymentDocuments::maxStatementPages, qint64(appBytes), qint64(floorBytes));
    return 0;
}
