/*
 * Lays out the view of a paid charge as one column and sizes its parts from the device's width and
 * height. The constructor builds the widgets first, then hands resizeParts() to a resize watcher
 * and calls it once itself, so that the parts have their sizes before the movie starts. The first
 * show event announces the text.
 */
#include "screens/payment/PaymentConfirmed.h"

#include "ui/accessible/Accessible.h"

#include "navigation/Navigator.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ShrinkLabel.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

#include <cmath>

PaymentConfirmed::PaymentConfirmed(std::function<void()> onOk, std::function<void()> onPrint, QWidget *parent)
    : QWidget(parent)
    , m_movie(new QMovie(QStringLiteral(":/assets/images/check_box.gif"), QByteArray(), this))
    , m_check(new QLabel)
    , m_text(new ShrinkLabel(QStringLiteral("Pagamento confirmado!"), MyThemes::of().title1()))
{
    setObjectName(QStringLiteral("paymentConfirmed"));
    const auto &theme = MyThemes::of();

    m_check->setObjectName(QStringLiteral("confirmedCheck"));
    m_check->setAlignment(Qt::AlignCenter);
    m_check->setMovie(m_movie);
    m_check->setAccessibleName(QStringLiteral("Pagamento confirmado"));

    m_text->setObjectName(QStringLiteral("confirmedText"));
    m_text->setMinimumFontSize(12);
    m_text->setAlignment(Qt::AlignCenter);

    m_ok = new ButtonBase({
        .text = QStringLiteral("OK"),
        .onPressed =
            [onOk = std::move(onOk), self = QPointer<PaymentConfirmed>(this)] {
                // The navigator is looked up at the press, not at construction: PaymentPage makes
                // this widget without a parent and only then adds it to a column.
                if (onOk)
                    onOk();
                else if (Navigator *nav = Navigator::of(self))
                    nav->back();
            },
        .height = 45,
        .color = theme.primaryColor(),
        .textColor = Qt::white,
    });
    m_ok->setObjectName(QStringLiteral("confirmedOkButton"));
    m_ok->setAccessibleName(QStringLiteral("OK"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_check, 0, Qt::AlignHCenter);
    column->addWidget(m_text);
    column->addSpacing(20);
    column->addWidget(m_ok, 0, Qt::AlignHCenter);
    // Without `onPrint` m_print stays null, which resizeParts() relies on.
    if (onPrint) {
        m_print = new ButtonBase({
            .text = QStringLiteral("Imprimir comprovante"),
            .onPressed = std::move(onPrint),
            .leadingIcon = new IconLabel(MaterialIcons::print, 22, theme.primaryColor()),
            .height = 45,
            .color = Qt::white,
            .textColor = theme.primaryColor(),
        });
        m_print->setObjectName(QStringLiteral("confirmedPrintButton"));
        m_print->setAccessibleName(QStringLiteral("Imprimir comprovante"));
        column->addSpacing(10);
        column->addWidget(m_print, 0, Qt::AlignHCenter);
        // Both buttons must be in the same window for this; adding them to the column has already
        // made them children of this widget.
        setTabOrder(m_ok, m_print);
    }

    // Only after the buttons are made, because resizeParts() uses m_ok, which has no value before
    // that.
    new WindowResizeWatcher(this, [this] { resizeParts(); });
    resizeParts();
    m_movie->start();
}

void PaymentConfirmed::resizeParts()
{
    const double w = ScreenSize::getDeviceWidth(this);
    const double h = ScreenSize::getDeviceHeight(this);
    // A height of 900 gives 360; 1400 would give 560 and is held at 500. The lower bound keeps the
    // side at 1 when the height is 0.
    const int side = std::max(1, int(std::lround(std::min(h * checkFraction, 500.0))));
    m_check->setFixedSize(side, side);
    m_movie->setScaledSize(QSize(side, side));
    m_text->setTextStyle(MyThemes::of().title1().withSize(std::max(12.0, std::round(h * textFraction))));
    // Measured after the new style is set, so that the minimum height follows the new font size.
    m_text->setMinimumHeight(QFontMetrics(m_text->textStyle().font()).height());
    // Half the width up to 700, 15 % above it: 600 gives 300, 1200 gives 180, and 4000 would give
    // 600 but stops at 500.
    m_ok->setFixedWidth(int(std::lround(std::min(500.0, w * (w > 700 ? 0.15 : 0.50)))));
    // Its text is longer than "OK": as wide as "OK" at least, and wide enough for the text.
    if (m_print)
        m_print->setFixedWidth(std::max(m_ok->width(), m_print->sizeHint().width()));
}

void PaymentConfirmed::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag limits the announcement to
    // the first.
    if (m_announced)
        return;
    m_announced = true;
    Accessible::announce(m_text);
}
