/*
 * Produces the receipt and statement documents for payments and sends them to the print service.
 * Each entry point finds the service through the global Navigator, puts up a loading dialog and
 * fills a PrintJob whose layout callback closes that dialog and builds the document for the format
 * it is given. The dialog is held by shared pointer because the callback and the code that waits
 * for the job both close it, whichever comes first. Exceptions from a job become operator messages
 * in failureMessage(), shown only after the dialog is closed.
 */
#include "payments/ReceiptController.h"

#include "model/User.h"
#include "navigation/FlowRunner.h"
#include "navigation/Navigator.h"
#include "payments/PaymentDocuments.h"
#include "platform/PlatformServices.h"
#include "platform/PrintService.h"
#include "ui/dialogs/AlertMessage.h"
#include "ui/dialogs/LoadingAlert.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/NoticeBanner.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
const QString kJobName = QStringLiteral("Document");
const QString kPrintFailedTitle = QStringLiteral("Não foi possível imprimir");

struct OperatorMessage {
    QString title;
    QString text;
};

PrintService *printService(Navigator *navigator)
{
    return navigator && navigator->services() ? navigator->services()->printService.get() : nullptr;
}

OperatorMessage noPrintService()
{
    return {kPrintFailedTitle, QStringLiteral("A impressão não está disponível neste computador.")};
}

// What the operator is told about a job that did not end normally.
OperatorMessage failureMessage(std::exception_ptr error)
{
    // Rethrowing is how the stored exception gets back its type, so the handlers below can pick
    // the text. Anything that is neither StatementTooLong nor PrintError gets the general message,
    // without its details.
    try {
        std::rethrow_exception(error);
    } catch (const StatementTooLong &e) {
        // Singular and plural need different verbs: a fitting() of 1 gives "cabe 1 pagamento", 12
        // gives "cabem 12 pagamentos".
        const QString fit = e.fitting() == 1 ? QStringLiteral("cabe 1 pagamento")
                                             : QStringLiteral("cabem %1 pagamentos").arg(e.fitting());
        return {QStringLiteral("Comprovantes demais para imprimir"),
                QStringLiteral("Os %1 comprovantes escolhidos passam de %2 páginas. Neste papel %3 por vez: "
                               "escolha menos pagamentos e imprima em partes.")
                    .arg(e.requested())
                    .arg(PaymentDocuments::maxStatementPages)
                    .arg(fit)};
    } catch (const PrintError &e) {
        // The exception's text reaches the operator unchanged, so a PrintError has to carry UTF-8
        // wording fit for display.
        return {kPrintFailedTitle, QString::fromUtf8(e.what())};
    } catch (...) {
        return {kPrintFailedTitle, QStringLiteral("O documento não pôde ser preparado. Tente novamente.")};
    }
}

// Shown without waiting for the operator to close it.
void tell(const OperatorMessage &message)
{
    runDetached(alertMessage(message.title, message.text), {});
}

// The print service a document goes to; null without a window, or (telling the operator so)
// without a print service.
PrintService *printServiceOrSay(Navigator *navigator)
{
    if (!navigator)
        return nullptr;
    PrintService *service = printService(navigator);
    if (!service)
        tell(noPrintService());
    return service;
}

// The picture without the even margin around what is drawn on it: the area may be wider
// than the label (it spans the view), and the receipt's small box is for the label itself.
QImage trimmed(const QImage &picture)
{
    // In this format every pixel is a 32-bit QRgb with plain, not premultiplied, alpha, which the
    // row cast below depends on.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return picture;
    // The top-left pixel stands for the whole background, so trimming works only while nothing is
    // drawn in that corner.
    const QRgb background = image.pixel(0, 0);
    // A channel must be more than 8 away to count as drawn: on opaque white (255), a grey of 250
    // is still background and one of 240 is content. Colours are compared only where the pixel is
    // not fully transparent, since they mean nothing there.
    const auto differs = [background](QRgb p) {
        constexpr int tolerance = 8;
        return qAbs(qAlpha(p) - qAlpha(background)) > tolerance ||
               (qAlpha(p) > 0 &&
                (qAbs(qRed(p) - qRed(background)) > tolerance || qAbs(qGreen(p) - qGreen(background)) > tolerance ||
                 qAbs(qBlue(p) - qBlue(background)) > tolerance));
    };
    // The bounds start inside out, so the first differing pixel sets all four; `right` staying at
    // -1 means that nothing was found.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!differs(row[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return picture;
    constexpr int margin = 4;
    // A QRect made from two points includes both: content in columns 10 to 50 is 41 wide, and 49
    // (6 to 54) with the margin. Clipping to the image matters because copy() would fill the part
    // outside it with blank pixels.
    const QRect content = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-margin, -margin, margin, margin);
    return image.copy(content.intersected(image.rect()));
}

// Gives an empty array when the widget is already gone, so callers can go on without a picture.
QByteArray capturePng(QWidget *area)
{
    if (!area)
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    trimmed(area->grab().toImage()).save(&buffer, "PNG");
    return png;
}

QString receiptFileName(const Payment &payment)
{
    return payment.id ? QStringLiteral("comprovante-%1.pdf").arg(*payment.id) : QStringLiteral("comprovante.pdf");
}

// "PDF salvo em …" in the window, once the operator saved a document.
std::function<void(const QString &)> noticeOnSave(QPointer<Navigator> navigator)
{
    // The save may be reported long after the job was set up, so the navigator is held weakly and
    // checked when the notice is due.
    return [navigator](const QString &path) {
        if (navigator && navigator->host())
            NoticeBanner::show(navigator->host(), savedNotice(path));
    };
}

// Waits for a receipt job the flow did not wait for: closes the loading dialog when it ends
// and tells the operator when it failed. Never throws.
QCoro::Task<> followReceiptJob(QCoro::Task<> job, std::shared_ptr<LoadingDialog> loading)
{
    // Kept until the loading dialog is closed, so that the alert does not compete with it.
    std::optional<OperatorMessage> failure;
    try {
        co_await std::move(job);
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    loading->close();
    if (failure)
        tell(*failure);
}
} // namespace

QCoro::Task<> implementBuildPaymentReceipt(QPointer<QWidget> valueLabelArea, Payment payment)
{
    QPointer<Navigator> navigator(Navigator::global());
    // A non-null service also proves that the navigator exists, which is why it is used below
    // without another check.
    PrintService *service = printServiceOrSay(navigator);
    if (!service)
        co_return;

    auto loading = std::make_shared<LoadingDialog>(loadingAlert(QStringLiteral("Carregando...")));
    try {
        const QByteArray valuePicture = capturePng(valueLabelArea);
        // When the area is gone the size comes from the navigator's host instead, and the receipt
        // is built with an empty picture.
        const QWidget *window = valueLabelArea ? valueLabelArea.data() : navigator->host();
        const QSizeF windowSize(ScreenSize::getDeviceWidth(window), ScreenSize::getDeviceHeight(window));

        PrintJob job;
        job.name = kJobName;
        job.format = PageFormat::a4();
        job.dynamicLayout = true;
        job.fileName = receiptFileName(payment);
        job.saved = noticeOnSave(navigator);
        // Everything is captured by value because the layout can run after this coroutine has
        // returned, and again for another paper format. By then the widget may no longer exist, so
        // the picture and the window size are taken beforehand.
        job.layout = [loading, payment, valuePicture, windowSize](const PageFormat &format) {
            loading->close();
            return PaymentDocuments::receipt(payment, valuePicture, windowSize, format);
        };
        // From here the follower owns the job and reports its failure. The handler below sees only
        // what is thrown while preparing or handing over; it closes the dialog and passes the
        // exception on to the caller.
        runDetached(followReceiptJob(service->printDocument(std::move(job)), loading), {});
    } catch (...) {
        loading->close();
        throw;
    }
}

QCoro::Task<> implementBuildPaymentComprovant(QList<Payment> payments)
{
    QPointer<Navigator> navigator(Navigator::global());
    PrintService *service = printServiceOrSay(navigator);
    if (!service)
        co_return;

    auto loading = std::make_shared<LoadingDialog>(loadingAlert(QStringLiteral("Carregando comprovantes...")));
    std::optional<OperatorMessage> failure;
    try {
        // Laid out once before the dialog opens: a statement too long to print is refused
        // up front, and the preview's first request gets these very bytes.
        const PageFormat initial = PageFormat::a4();
        const QByteArray first = PaymentDocuments::statement(payments, initial);

        PrintJob job;
        job.name = kJobName;
        job.format = initial;
        job.dynamicLayout = true;
        job.fileName = QStringLiteral("comprovantes.pdf");
        job.saved = noticeOnSave(navigator);
        // The ready bytes serve only the format they were laid out for. Any other format needs a
        // new layout, since the page breaks depend on the paper, and that layout can fail in its
        // turn.
        job.layout = [loading, payments, initial, first](const PageFormat &format) {
            loading->close();
            return format == initial ? first : PaymentDocuments::statement(payments, format);
        };
        // Awaited inside the try block so that a failure of the job itself lands in the same
        // handler as one from the first layout.
        co_await service->printDocument(std::move(job));
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    loading->close();
    // The navigator may have gone while the job ran; the failure is then dropped without a
    // message.
    if (failure && navigator)
        tell(*failure);
}

// On Windows a path such as C:/docs/a.pdf is shown with backslashes.
QString savedNotice(const QString &path)
{
    return QStringLiteral("PDF salvo em %1").arg(QDir::toNativeSeparators(path));
}

QCoro::Task<> implementBuildCustomerReceipt(Payment payment)
{
    QPointer<Navigator> navigator(Navigator::global());
    PrintService *service = printServiceOrSay(navigator);
    if (!service)
        co_return;

    const User &user = navigator->user();
    // The names are gathered before the job starts, so the layout callback does not have to reach
    // back to the navigator or its user.
    const ShopNames shop{user.posName, user.tradeName};
    auto loading = std::make_shared<LoadingDialog>(loadingAlert(QStringLiteral("Carregando...")));
    PrintJob job;
    job.name = kJobName;
    job.format = PageFormat::a4();
    job.dynamicLayout = true;
    job.fileName =
        payment.id ? QStringLiteral("comprovante-pix-%1.pdf").arg(*payment.id) : QStringLiteral("comprovante-pix.pdf");
    job.saved = noticeOnSave(navigator);
    job.layout = [loading, payment, shop](const PageFormat &format) {
        loading->close();
        return PaymentDocuments::customerReceipt(payment, shop, format);
    };
    // Uses the same follower as the charge receipt but awaits it, so this coroutine lasts until
    // the job is over. A failed job has been turned into a message by then and does not throw
    // here.
    QCoro::Task<> following = followReceiptJob(service->printDocument(std::move(job)), loading);
    co_await following;
}
