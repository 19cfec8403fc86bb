/*
 * Shows that a charge is unpaid, with an icon above a two-line text that is announced on the first
 * show. Both are sized from the device's height with the fractions of PaymentConfirmed, so
 * changing those alters both outcome views.
 */
#include "screens/payment/PaymentNotMade.h"

#include "ui/accessible/Accessible.h"

#include "screens/payment/PaymentConfirmed.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ShrinkLabel.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QVBoxLayout>

#include <cmath>

PaymentNotMade::PaymentNotMade(QWidget *parent)
    : QWidget(parent)
    , m_icon(new IconLabel(MaterialIcons::cancel, 100, QColor::fromRgba(iconColor)))
    , m_text(new ShrinkLabel(QStringLiteral("Pagamento\nnão realizado!"), MyThemes::of().title1()))
{
    setObjectName(QStringLiteral("paymentNotMade"));
    m_icon->setObjectName(QStringLiteral("notMadeIcon"));
    m_text->setObjectName(QStringLiteral("notMadeText"));
    m_text->setMinimumFontSize(12);
    m_text->setMaxLines(2);
    m_text->setAlignment(Qt::AlignCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_text);

    new WindowResizeWatcher(this, [this] { resizeParts(); });
    resizeParts();
}

void PaymentNotMade::resizeParts()
{
    const double h = ScreenSize::getDeviceHeight(this);
    // Unlike the check of the confirmed view, the icon has no upper limit: a height of 1400 gives
    // 560, not 500.
    m_icon->setPixelSize(std::max(1, int(std::lround(h * PaymentConfirmed::checkFraction))));
    m_text->setTextStyle(
        MyThemes::of().title1().withSize(std::max(12.0, std::round(h * PaymentConfirmed::textFraction))));
    // Room for two lines, because the text holds a line break; measured once the new font is set.
    m_text->setMinimumHeight(2 * QFontMetrics(m_text->textStyle().font()).height());
}

void PaymentNotMade::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later show events, as after hiding, do not repeat the announcement.
    if (m_announced)
        return;
    m_announced = true;
    Accessible::announce(m_text);
}
