/*
 * Builds complete HTML documents as UTF-8 bytes from a charge's data, or a fixed one for an
 * unknown charge. Both kinds go through one template that carries the inline style, and the markup
 * depends on the charge's status and on whether it has a QR image. The content policy returned
 * here has to match what that markup uses.
 */
#include "sandbox/PayerPage.h"

#include "sandbox/SandboxStore.h"

namespace sandbox {

namespace {

// Escapes the title but inserts the body as markup, so callers must escape the text they put in
// it. Both go into one arg call, which doesn't rescan inserted text: a "%1" within the body stays
// as it is.
QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>%1</title>\n<style>\n"
                          "body{font-family:sans-serif;background:#f4f6f8;color:#1d2733;margin:0;padding:24px}\n"
                          "main{max-width:420px;margin:0 auto;background:#fff;border-radius:12px;padding:24px;"
                          "box-shadow:0 2px 8px rgba(0,0,0,.08);text-align:center}\n"
                          "img{width:240px;height:240px;image-rendering:pixelated}\n"
                          "textarea{width:100%;box-sizing:border-box;font-family:monospace;font-size:12px}\n"
                          "button{background:#1b7f4b;color:#fff;border:0;border-radius:8px;padding:12px 20px;"
                          "font-size:16px;cursor:pointer}\n"
                          ".status{font-weight:bold}\n</style>\n</head>\n<body>\n<main>\n%2</main>\n</body>\n</html>\n")
        .arg(title.toHtmlEscaped(), body);
}

} // namespace

QString PayerPage::money(qint64 centavos)
{
    const bool negative = centavos < 0;
    const qint64 magnitude = negative ? -centavos : centavos;
    QString whole = QString::number(magnitude / 100);
    // Works from the right, so an inserted dot never shifts the positions still to come: "1234567"
    // becomes "1234.567", then "1.234.567". Three digits or fewer get none.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char('.'));
    // The sign goes before the currency and the cents are padded to two digits: -5 gives "-R$
    // 0,05".
    return QStringLiteral("%1R$ %2,%3")
        .arg(negative ? QStringLiteral("-") : QString(), whole)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QByteArray PayerPage::render(const ChargeView &charge)
{
    QString status;
    switch (charge.status) {
    case ChargeStatus::Approved:
        status = QStringLiteral("Pagamento confirmado");
        break;
    case ChargeStatus::Canceled:
        status = QStringLiteral("Cobrança cancelada");
        break;
    case ChargeStatus::Pending:
        status = QStringLiteral("Aguardando pagamento");
        break;
    }

    QString body;
    body += QStringLiteral("<h1>Pagamento PIX</h1>\n");
    body += QStringLiteral("<p>%1</p>\n").arg(charge.merchantName.toHtmlEscaped());
    body += QStringLiteral("<p><strong>%1</strong></p>\n").arg(money(charge.centavos).toHtmlEscaped());
    body += QStringLiteral("<p>Cobrança nº %1</p>\n").arg(charge.id);
    body += QStringLiteral("<p class=\"status\" id=\"status\">%1</p>\n").arg(status.toHtmlEscaped());
    // Without an image the page still offers the code as text below. Base64 has no characters that
    // need escaping in an attribute.
    if (!charge.qrPng.isEmpty()) {
        body += QStringLiteral("<img alt=\"QR Code PIX\" src=\"data:image/png;base64,%1\">\n")
                    .arg(QString::fromLatin1(charge.qrPng.toBase64()));
    }
    body += QStringLiteral("<p>PIX copia e cola:</p>\n<textarea readonly rows=\"5\">%1</textarea>\n")
                .arg(QString::fromUtf8(charge.brCode).toHtmlEscaped());
    // Only a pending charge gets the form, so a paid or canceled one shows its status without a
    // button.
    if (charge.status == ChargeStatus::Pending) {
        body += QStringLiteral("<form method=\"post\" action=\"/pay/%1\">\n"
                               "<p><button type=\"submit\">Simular pagamento</button></p>\n</form>\n")
                    .arg(charge.id);
    }
    return page(QStringLiteral("Pagamento PIX - cobrança %1").arg(charge.id), body).toUtf8();
}

QByteArray PayerPage::notFound()
{
    return page(QStringLiteral("Cobrança não encontrada"),
                QStringLiteral("<h1>Cobrança não encontrada</h1>\n"
                               "<p>Verifique o link de pagamento e tente novamente.</p>\n"))
        .toUtf8();
}

QByteArray PayerPage::contentSecurityPolicy()
{
    // Each exception serves one part of the page: data: the embedded QR image, 'unsafe-inline' the
    // style block, form-action the payment button. default-src doesn't cover form targets, so
    // form-action must be given separately.
    return "default-src 'none'; img-src data:; style-src 'unsafe-inline'; form-action 'self'";
}

} // namespace sandbox
