#pragma once

#include <QByteArray>
#include <QString>

namespace sandbox {

struct ChargeView;

// The payer's side of a charge: a small Portuguese HTML page with the QR code, the
// copy-and-paste code and a button that simulates the payment. Everything shown is escaped.
class PayerPage {
public:
    static QByteArray render(const ChargeView &charge);
    static QByteArray notFound();
    // Extra headers of every page: the page needs no script and posts only to itself.
    static QByteArray contentSecurityPolicy();
    // "R$ 1.234,56" (plain space), as the page shows amounts.
    static QString money(qint64 centavos);
};

} // namespace sandbox
