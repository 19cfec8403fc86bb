/*
 * Draws one payment of the history as a card, and keeps the set of payments picked from that list.
 * paint() works from the outside in: shadow, card, focus or hover mark, selection icon, then the
 * texts, each placed below or beside the one before. The payment comes from the model's
 * PaymentRole, and the static text methods turn it into the strings shown. PaymentSelection is
 * only read here, through a pointer that may be null, so whoever changes it must have the rows
 * repainted.
 */
#include "screens/history/PaymentInformationTile.h"

#include "base/DataError.h"
#include "format/DateTimeUtils.h"
#include "format/WordFormat.h"
#include "screens/history/TransactionListModel.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int cardMarginX = 10;
constexpr int cardMarginY = 6;
constexpr int padding = 16;
constexpr double radius = 10;

// The largest font of `style` (down to 12 px) that fits `text` in `width`.
QFont fittedFont(const TextStyle &style, const QString &text, int width)
{
    QFont font = style.font();
    // For a 14 pixel style this measures 14 and 13, then settles on 12 without measuring. The text
    // may still be too wide at 12, which is why paint() also elides it.
    for (int size = int(style.size); size > 12; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(12);
    return font;
}
} // namespace

bool PaymentSelection::isInList(const Payment &payment) const
{
    // Payments are matched by id alone, so a newly fetched copy of a picked payment still counts
    // as picked.
    return std::any_of(selectedPayments.begin(), selectedPayments.end(),
                       [&](const Payment &p) { return p.id == payment.id; });
}

void PaymentSelection::toggle(const Payment &payment)
{
    const qsizetype before = selectedPayments.size();
    // Removal doubles as the lookup: if the size has not changed, the payment was not picked and
    // is added.
    selectedPayments.removeIf([&](const Payment &p) { return p.id == payment.id; });
    if (selectedPayments.size() == before)
        selectedPayments.append(payment);
}

PaymentInformationTile::PaymentInformationTile(const PaymentSelection *selection, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_selection(selection)
{
}

QString PaymentInformationTile::dateText(const Payment &payment)
{
    // A missing or invalid date gives an empty text, as does a formatting error below, so that no
    // DataError leaves paint().
    if (!payment.createdAt || !payment.createdAt->isValid())
        return {};
    try {
        // Shown in the shop's own time, whatever zone the server wrote it in.
        return WordFormat::firstUpperCase(DateTimeUtils::dateTimeInFull(payment.createdAt->toLocalTime()));
    } catch (const DataError &) {
        return {};
    }
}

QString PaymentInformationTile::statusText(const Payment &payment)
{
    // Only the exact text "approved" reads as "Aprovado"; whatever else the status holds reads as
    // "Pendente".
    return payment.status == QStringLiteral("approved") ? QStringLiteral("Aprovado") : QStringLiteral("Pendente");
}

QString PaymentInformationTile::valueText(const Payment &payment)
{
    return QStringLiteral("Valor: ") + payment.value.value_or(QString());
}

QSize PaymentInformationTile::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The 400 is a fallback for when the view passes no width; the height is the same for all
    // rows.
    return {option.rect.width() > 0 ? option.rect.width() : 400, rowHeight};
}

QPixmap PaymentInformationTile::cardShadow(QSize size, qreal dpr) const
{
    // The pixel ratio is part of the key because the same card needs a sharper pixmap on a denser
    // screen.
    const QString key = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(dpr);
    if (QPixmap *cached = m_shadows.object(key))
        return *cached;
    // A soft edge made of a few widening, fading outlines: drawn once per card size.
    constexpr int spread = 6;
    // A card of 380 by 88 at a ratio of 2 gives 392 by 100 with the spread, thus 784 by 200 device
    // pixels.
    QPixmap pixmap((QSizeF(size.width() + 2 * spread, size.height() + 2 * spread) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Goes from the widest outline, with alpha 4, to the narrowest, with alpha 14. They overlap,
    // so the shadow darkens towards the card. The top edge is moved down by 2, which leaves less
    // shadow above the card than below it.
    for (int i = spread; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 4 + (spread - i) * 2));
        const QRectF r(spread - i, spread - i + 2, size.width() + 2 * i, size.height() + 2 * i - 2);
        p.drawRoundedRect(r, radius + i, radius + i);
    }
    // Painting ends before the pixmap is copied into the cache and returned.
    p.end();
    m_shadows.insert(key, new QPixmap(pixmap));
    return pixmap;
}

void PaymentInformationTile::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto &theme = MyThemes::of();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(cardMarginX, cardMarginY, -cardMarginX, -cardMarginY);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // The offset of 6 must equal the spread in cardShadow(). It also equals the card's vertical
    // margin, so the shadow stays inside the row.
    painter->drawPixmap(card.topLeft() - QPoint(6, 6), cardShadow(card.size(), dpr));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), radius, radius);
    painter->fillPath(shape, Qt::white);
    // Focus wins over hover: a focused card gets the ring and not the tint.
    if (option.state & QStyle::State_HasFocus) {
        QColor ring = theme.primaryColor();
        ring.setAlphaF(0.6f);
        painter->setPen(QPen(ring, 2));
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), radius, radius);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor hover = theme.primaryColor();
        hover.setAlphaF(0.05f);
        painter->fillPath(shape, hover);
    }

    const QVariant data = index.data(TransactionListModel::PaymentRole);
    if (!data.isValid()) {
        // Each way out has to undo the save() above, as the view uses the same painter for the
        // other rows.
        painter->restore();
        return;
    }
    const Payment payment = data.value<Payment>();
    QRect inner = card.adjusted(padding, 12, -padding, -12);

    if (m_selection && m_selection->selectionMode) {
        const bool picked = m_selection->isInList(payment);
        const int icon = 26;
        const QRect iconRect(inner.left(), inner.center().y() - icon / 2, icon, icon);
        painter->setFont(MaterialIcons::font(icon));
        painter->setPen(picked ? QColor::fromRgba(pickedColor) : theme.primaryText());
        // check_circle when picked, radio_button_unchecked otherwise.
        painter->drawText(iconRect, Qt::AlignCenter,
                          MaterialIcons::text(picked ? MaterialIcons::checkCircle : char16_t(0xe836)));
        // With the row at 0 the icon covers 26 to 51, so the texts start at 63. Only the left edge
        // moves, and the narrower width carries over to the fitting of the date and the value
        // below.
        inner.setLeft(iconRect.right() + 12);
    }

    const TextStyle label = theme.subtitle2();
    const TextStyle body = theme.bodyText1();
    const int lineHeight = QFontMetrics(label.font()).height();
    painter->setPen(theme.primaryText());
    painter->setFont(label.font());
    // This rectangle slides down line by line, and the divider and the last line are placed from
    // where it ends.
    QRect line(inner.left(), inner.top(), inner.width(), lineHeight);
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Data do pagamento:"));
    line.translate(0, lineHeight);
    const QString date = dateText(payment);
    painter->setFont(fittedFont(body, date, line.width()));
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(painter->font()).elidedText(date, Qt::ElideRight, line.width()));

    const int dividerY = line.bottom() + 8;
    painter->setPen(QPen(QColor(0, 0, 0, 30), 1));
    painter->drawLine(inner.left(), dividerY, inner.right(), dividerY);

    const QRect last(inner.left(), dividerY + 8, inner.width(), lineHeight);
    const QString status = QStringLiteral("Status:  ") + statusText(payment);
    const QString value = valueText(payment);
    const int gap = 16;
    const int statusWidth = QFontMetrics(label.font()).horizontalAdvance(status);
    // The status keeps its full size and the value gets what remains: of 300 pixels, with a status
    // of 120 and the gap of 16, it has 164. In a very narrow row the width stops at 0 instead of
    // turning negative.
    const QFont valueFont = fittedFont(label, value, std::max(0, last.width() - statusWidth - gap));
    // The divider left its faint pen on the painter, so the text colour is set again.
    painter->setPen(theme.primaryText());
    painter->setFont(label.font());
    painter->drawText(last, Qt::AlignLeft | Qt::AlignVCenter, status);
    painter->setFont(valueFont);
    const int valueWidth = std::max(0, last.width() - statusWidth - gap);
    // QRect::right() is the last pixel inside the rectangle, hence the 1 added. With the line from
    // 26 to 325 and a width of 164, the value starts at 162, exactly 16 after the status ends.
    painter->drawText(QRect(last.right() - valueWidth + 1, last.top(), valueWidth, last.height()),
                      Qt::AlignRight | Qt::AlignVCenter,
                      QFontMetrics(valueFont).elidedText(value, Qt::ElideRight, valueWidth));
    painter->restore();
}
