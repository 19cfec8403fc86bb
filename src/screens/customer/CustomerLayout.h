#pragma once

#include "screens/customer/CustomerFeed.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// Where each element of the customer display goes for a screen of `size`, and the size of its
// type: landscape screens put the QR code beside the texts, portrait ones above them. Every
// text is measured in the fonts it is drawn in and made small enough to fit its box; the
// boxes never overlap and stay inside the screen.
struct CustomerLayout {
    static inline const QString payWithPix = QStringLiteral("Pague com Pix");
    static inline const QString awaitingPayment = QStringLiteral("Aguardando pagamento");
    static inline const QString paymentConfirmed = QStringLiteral("Pagamento confirmado!");

    QRect logo;     // the Tarvo logo (signed out) or the shop's logo (idle)
    QRect header;   // the shop's trade name over a charge
    QRect title;    // the trade name (idle)
    QRect headline; // "Pague com Pix" (idle), "Pagamento confirmado!" (paid)
    QRect icon;     // the check mark (paid)
    QRect loading;  // the waiting animation (a charge being created)
    QRect qr;       // the QR code's square, quiet zone included
    QRect value;    // "R$ 12,34"
    QRect status;   // the time left, or "Aguardando pagamento"
    QRect pixCode;  // the copy-and-paste code, wrapped

    QFont headerFont, titleFont, headlineFont, valueFont, statusFont, pixCodeFont;

    // `logoAspect`: width over height of the picture drawn in `logo` (0: none to draw).
    static CustomerLayout compute(QSize size, const CustomerScene &scene, double logoAspect);

    // The boxes in use, for checks.
    [[nodiscard]] QList<QRect> boxes() const;

    // The time left as minutes:seconds ("1:59"), seconds rounded up.
    static QString timeLeftText(qint64 msLeft);
    // The flags the copy-and-paste code is drawn with.
    static constexpr int pixCodeFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere;
};
