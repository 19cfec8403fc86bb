#include "screens/customer/CustomerLayout.h"

#include "ui/theme/MyThemes.h"

#include <QFontMetrics>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
QFont poppins(int weight, int pixels)
{
    QFont font = MyThemes::of().title1().withSize(pixels).withWeight(weight).font();
    font.setPixelSize(std::max(1, pixels));
    return font;
}

// The largest size up to `maxPx` at which `text` fits on one line `width` wide.
QFont fitLine(const QString &text, int weight, int maxPx, int width, int minPx = 8)
{
    int px = std::max(minPx, maxPx);
    // Text widths grow about in proportion to the size: start from that estimate, then step
    // down the pixel or two that hinting may still need.
    const int widest = QFontMetrics(poppins(weight, px)).horizontalAdvance(text);
    if (widest > width && widest > 0)
        px = std::max(minPx, int(double(px) * width / widest));
    for (; px > minPx; --px) {
        if (QFontMetrics(poppins(weight, px)).horizontalAdvance(text) <= width)
            break;
    }
    return poppins(weight, px);
}

int lineHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

// A box `height` high across `column`, from `y`.
QRect row(const QRect &column, int y, int height)
{
    return {column.left(), y, column.width(), height};
}

// The copy-and-paste code wrapped in `width`, in the largest size from `maxPx` down whose
// lines fit in `height`; its box, which is empty when not even the smallest fits.
QRect fitWrapped(const QString &text, int maxPx, const QRect &area, QFont &font)
{
    for (int px = maxPx; px >= 9; --px) {
        font = poppins(400, px);
        const QRect needed =
            QFontMetrics(font).boundingRect(QRect(0, 0, area.width(), INT_MAX), CustomerLayout::pixCodeFlags, text);
        if (needed.height() <= area.height())
            return {area.left(), area.top(), area.width(), needed.height()};
    }
    return {};
}

// Stacks boxes of the given heights down `column` with `gap` between them, centred in its
// height; returns their tops.
QList<int> stackCentred(const QRect &column, const QList<int> &heights, int gap)
{
    int total = 0;
    for (const int h : heights)
        total += h;
    total += gap * int(std::max<qsizetype>(0, heights.size() - 1));
    int y = column.top() + std::max(0, (column.height() - total) / 2);
    QList<int> tops;
    for (const int h : heights) {
        tops.append(y);
        y += h + gap;
    }
    return tops;
}
} // namespace

QString CustomerLayout::timeLeftText(qint64 msLeft)
{
    const qint64 seconds = (std::max<qint64>(0, msLeft) + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QList<QRect> CustomerLayout::boxes() const
{
    QList<QRect> all;
    for (const QRect &r : {logo, header, title, headline, icon, loading, qr, value, status, pixCode})
        if (!r.isEmpty())
            all.append(r);
    return all;
}

CustomerLayout CustomerLayout::compute(QSize size, const CustomerScene &scene, double logoAspect)
{
    using Phase = CustomerScene::Phase;
    CustomerLayout l;
    const int w = size.width();
    const int h = size.height();
    const int shorter = std::min(w, h);
    const int margin = std::max(8, int(std::lround(shorter * 0.05)));
    const QRect inner(margin, margin, std::max(1, w - 2 * margin), std::max(1, h - 2 * margin));
    const int gap = std::max(6, shorter / 40);

    auto logoBox = [&](int maxWidth, int maxHeight) {
        if (logoAspect <= 0)
            return QSize();
        int lw = maxWidth;
        int lh = int(std::lround(lw / logoAspect));
        if (lh > maxHeight) {
            lh = maxHeight;
            lw = int(std::lround(lh * logoAspect));
        }
        return QSize(lw, lh);
    };

    switch (scene.phase) {
    case Phase::SignedOut: {
        const QSize box = logoBox(int(inner.width() * 0.6), int(inner.height() * 0.5));
        l.logo = QRect(QPoint(), box);
        l.logo.moveCenter(inner.center());
        return l;
    }
    case Phase::Idle: {
        const QSize box = logoBox(int(shorter * 0.4), int(shorter * 0.4));
        l.titleFont = fitLine(scene.tradeName, 600, std::max(12, h / 11), inner.width());
        l.headlineFont = fitLine(payWithPix, 400, std::max(12, h / 14), inner.width());
        QList<int> heights;
        if (!box.isEmpty())
            heights.append(box.height());
        if (!scene.tradeName.isEmpty())
            heights.append(lineHeight(l.titleFont));
        heights.append(lineHeight(l.headlineFont));
        const QList<int> tops = stackCentred(inner, heights, 2 * gap);
        int i = 0;
        if (!box.isEmpty()) {
            l.logo = QRect(QPoint(0, tops.at(i++)), box);
            l.logo.moveLeft(inner.left() + (inner.width() - box.width()) / 2);
        }
        if (!scene.tradeName.isEmpty())
            l.title = row(inner, tops.at(i++), lineHeight(l.titleFont));
        l.headline = row(inner, tops.at(i), lineHeight(l.headlineFont));
        return l;
    }
    default:
        break;
    }

    // A charge: the shop's name across the top, the rest under it.
    QRect body = inner;
    if (!scene.tradeName.isEmpty()) {
        l.headerFont = fitLine(scene.tradeName, 500, std::max(12, h / 22), inner.width());
        l.header = row(inner, inner.top(), lineHeight(l.headerFont));
        body.setTop(l.header.bottom() + 1 + gap);
    }

    if (scene.phase == Phase::Creating) {
        const int side = std::max(24, shorter / 6);
        l.valueFont = fitLine(scene.valueText, 600, std::max(14, h / 8), body.width());
        const QList<int> tops = stackCentred(body, {side, lineHeight(l.valueFont)}, 2 * gap);
        l.loading = QRect(body.left() + (body.width() - side) / 2, tops.at(0), side, side);
        l.value = row(body, tops.at(1), lineHeight(l.valueFont));
        return l;
    }
    if (scene.phase == Phase::Paid) {
        const int side = std::max(24, shorter / 4);
        l.headlineFont = fitLine(paymentConfirmed, 600, std::max(14, h / 12), body.width());
        l.valueFont = fitLine(scene.valueText, 500, std::max(14, h / 10), body.width());
        const QList<int> tops =
            stackCentred(body, {side, lineHeight(l.headlineFont), lineHeight(l.valueFont)}, 2 * gap);
        l.icon = QRect(body.left() + (body.width() - side) / 2, tops.at(0), side, side);
        l.headline = row(body, tops.at(1), lineHeight(l.headlineFont));
        l.value = row(body, tops.at(2), lineHeight(l.valueFont));
        return l;
    }

    // The QR code: the larger the better; beside the texts on a landscape screen, above them
    // on a portrait one.
    const bool landscape = w >= h;
    QRect column;
    if (landscape) {
        const int side = std::min(body.height(), int(body.width() * 0.55));
        l.qr = QRect(body.left(), body.top() + (body.height() - side) / 2, side, side);
        column = QRect(l.qr.right() + 1 + 2 * gap, body.top(), body.right() - l.qr.right() - 2 * gap, body.height());
    } else {
        const int side = std::min(body.width(), int(body.height() * 0.58));
        l.qr = QRect(body.left() + (body.width() - side) / 2, body.top(), side, side);
        column = QRect(body.left(), l.qr.bottom() + 1 + gap, body.width(), body.bottom() - l.qr.bottom() - gap);
    }
    l.valueFont = fitLine(scene.valueText, 600, std::max(14, std::min(h / 8, column.height() / 4)), column.width());
    // The time left is measured at its widest, so that its size does not change as it runs.
    const QString widestStatus = scene.phase == Phase::Waiting ? awaitingPayment : QStringLiteral("00:00");
    l.statusFont = fitLine(widestStatus, 500, std::max(12, l.valueFont.pixelSize() / 2), column.width());
    const int valueHeight = lineHeight(l.valueFont);
    const int statusHeight = lineHeight(l.statusFont);
    QList<int> heights = {valueHeight, statusHeight};
    if (!scene.pixCode.isEmpty()) {
        // What is left under the value and the status, for the code in small type.
        QRect area = column;
        area.setHeight(std::max(0, column.height() - valueHeight - statusHeight - 4 * gap));
        const int maxPx = std::clamp(shorter / 36, 10, 18);
        const QRect code = fitWrapped(scene.pixCode, maxPx, area, l.pixCodeFont);
        if (!code.isEmpty())
            heights.append(code.height());
    }
    const QList<int> tops = stackCentred(column, heights, 2 * gap);
    l.value = row(column, tops.at(0), valueHeight);
    l.status = row(column, tops.at(1), statusHeight);
    if (heights.size() > 2)
        l.pixCode = row(column, tops.at(2), heights.at(2));
    return l;
}
