#pragma once

#include "model/Payment.h"

#include <QCache>
#include <QList>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

// What the history's rows need to know about picking charges.
struct PaymentSelection {
    bool selectionMode = false;
    QList<Payment> selectedPayments;

    // Whether a charge with the same id is picked.
    [[nodiscard]] bool isInList(const Payment &payment) const;
    // Picks the charge, or drops it when one with the same id is already picked.
    void toggle(const Payment &payment);
};

// Paints one charge of the history as a card: in selection mode a leading circle (filled
// with a check when the charge is picked), "Data do pagamento:" over the long date, a
// divider, and one line with "Status:  Aprovado"/"Pendente" at the left and "Valor: " and
// the value at the right, shrunk (down to 12 px) to fit. A row whose item cannot be read
// paints an empty card.
class PaymentInformationTile : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 124;
    static constexpr QRgb pickedColor = 0xFF04747A;

    explicit PaymentInformationTile(const PaymentSelection *selection, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The texts a row shows for `payment` (also what screen readers hear).
    static QString dateText(const Payment &payment);
    static QString statusText(const Payment &payment);
    static QString valueText(const Payment &payment);

private:
    [[nodiscard]] QPixmap cardShadow(QSize size, qreal dpr) const;

    const PaymentSelection *m_selection;
    mutable QCache<QString, QPixmap> m_shadows{8};
};
