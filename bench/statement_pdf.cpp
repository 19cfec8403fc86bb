// The statement of 20 pages as PDF bytes, against its floor in the same run: libharu writing
// the same texts, one line each, with no layout (no measuring, wrapping or centring).
// Usage: tarvo-bench-statement [runs, default 9]
#include "BenchReport.h"

#include "payments/PaymentDocuments.h"
#include "payments/WinAnsi.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>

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

// Every text the statement writes: its title, and per charge the label, the long date, the
// status and the value.
QList<QByteArray> textsOf(const QList<Payment> &payments)
{
    QList<QByteArray> texts{toWinAnsi(PaymentDocuments::statementTitle(payments.size()))};
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    for (const Payment &payment : payments) {
        texts << toWinAnsi(QStringLiteral("Data do pagamento"))
              << toWinAnsi(portuguese.toString(payment.createdAt->toLocalTime(),
                                               QStringLiteral("dddd, d 'de' MMMM 'de' yyyy, HH:mm")))
              << toWinAnsi(getStatus(payment)) << toWinAnsi(*payment.value);
    }
    return texts;
}

QByteArray bareDocument(const QList<QByteArray> &texts, int pages, const PageFormat &format)
{
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    const qsizetype perPage = (texts.size() + pages - 1) / pages;
    HPDF_Page page = nullptr;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i % perPage == 0) {
            if (page)
                HPDF_Page_EndText(page);
            page = HPDF_AddPage(pdf);
            HPDF_Page_SetWidth(page, HPDF_REAL(format.width));
            HPDF_Page_SetHeight(page, HPDF_REAL(format.height));
            HPDF_Page_SetFontAndSize(page, regular, 12);
            HPDF_Page_BeginText(page);
            HPDF_Page_MoveTextPos(page, 30, HPDF_REAL(format.height - 30));
        }
        HPDF_Page_ShowText(page, texts.at(i).constData());
        HPDF_Page_MoveTextPos(page, 0, -12);
        if (i + 1 == texts.size())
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
    const QList<QByteArray> texts = textsOf(payments);
    qsizetype appBytes = 0, floorBytes = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        appBytes = PaymentDocuments::statement(payments, format).size();
        bench::report("statement_ms", double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        floorBytes = bareDocument(texts, PaymentDocuments::maxStatementPages, format).size();
        bench::report("statement_floor_ms", double(timer.nsecsElapsed()) / 1e6);
    }
    std::fprintf(stderr, "%d charges on %d pages: %lld bytes (floor %lld bytes)\n", count,
                 PaymentDocuments::maxStatementPages, qint64(appBytes), qint64(floorBytes));
    return 0;
}
