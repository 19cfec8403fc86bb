#pragma once

#include "model/Payment.h"
#include "platform/PrintService.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

#include <stdexcept>

// The statement needs more pages than a statement may have.
class StatementTooLong : public std::runtime_error {
public:
    StatementTooLong(int fitting, int requested);
    // How many of the charges, in order, fit in the page limit on this paper.
    [[nodiscard]] int fitting() const { return m_fitting; }
    [[nodiscard]] int requested() const { return m_requested; }

private:
    int m_fitting;
    int m_requested;
};

// "Aprovado" for a charge whose status is "approved", "Pendente" for anything else.
QString getStatus(const Payment &payment);

// The point of sale a customer's receipt names.
struct ShopNames {
    std::optional<QString> name;
    std::optional<QString> tradeName;
};

// The printed documents, as PDF bytes for one paper format. Margins of 30 points left
// and right and 15 top and bottom; Helvetica and Helvetica-Bold; items centred across the
// page. Both throw PdfError when libharu fails.
class PaymentDocuments {
public:
    static constexpr int maxStatementPages = 20;

    // "Comprovante de pagamento" for fewer than two charges, else "Comprovantes de pagamentos".
    static QString statementTitle(qsizetype count);

    // One page, top to bottom: the charge's QR code fitted in half the window's width by
    // 0.6 of its height; 10 points; the payment link in 12-point justified text (an empty
    // line without one); 10 points; `valuePicture` (the on-screen value label, any image
    // format Qt reads) fitted in a tenth of the window by a tenth. The window's size in
    // logical pixels counts as points; boxes larger than the page shrink to fit on it, the
    // QR code giving way first. A QR text that is not a base64 picture gives a framed
    // placeholder in its place; a missing value picture gives the value as text.
    static QByteArray receipt(const Payment &payment, const QByteArray &valuePicture, QSizeF windowSize,
                              const PageFormat &format);

    // The header on every page and, under the first page's, the period of the charges
    // (statementPeriod, 13-point); then one entry per charge in list order, never split
    // across pages: "Data do pagamento" and the long date, a divider in #04747A, the
    // status, and the value at the right; after the last entry, "Total: " and
    // statementTotal in 13-point bold at the right. Throws StatementTooLong beyond
    // maxStatementPages pages.
    static QByteArray statement(const QList<Payment> &payments, const PageFormat &format);

    // "3 pagamentos · R$ 1.334,50", summed in centavos from the charges' money texts.
    static QString statementTotal(const QList<Payment> &payments);
    // "De 01/12/2026 a 13/12/2026" from the charges' dates, or the one date they share;
    // empty when none has a date.
    static QString statementPeriod(const QList<Payment> &payments);

    // The receipt a customer keeps for a paid charge, one page, every line centred: the
    // shop's name (bold) and trade name, "Comprovante de pagamento Pix", the long date and
    // time, "Número: …", "Valor: …", "Status: …", the charge's QR code when it has one, a
    // divider in #04747A and "Tarvo · Pagamentos PIX" small. A missing date reads "Não
    // informada", a missing number or value "—"; a missing name leaves its line out.
    static QByteArray customerReceipt(const Payment &payment, const ShopNames &shop, const PageFormat &format);
};
