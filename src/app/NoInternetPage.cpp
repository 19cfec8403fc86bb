/*
 * Lays out one icon, one message and one button under the title bar, and derives the icon size and
 * side margins from the screen measures at each resize. The reason passed to the constructor
 * changes only the icon and the text; the button asks for the splash route in both cases.
 */
#include "app/NoInternetPage.h"

#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/PageBackground.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/window/WindowsBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

NoInternetPage::NoInternetPage(Reason reason, QWidget *parent, Navigator *navigator)
    : QWidget(parent)
    , m_icon(new QLabel)
    , m_content(new QWidget)
{
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("noInternetPage"));
    const auto &theme = MyThemes::of();
    fillWithPageBackground(this);

    m_icon->setObjectName(QStringLiteral("noInternetIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    const bool localServer = reason == Reason::LocalServerFailed;
    m_icon->setText(MaterialIcons::text(localServer ? MaterialIcons::errorOutline : MaterialIcons::wifiOff));
    // The icon is a glyph in the label's text, so the text colour role tints it. The palette is a
    // copy and takes effect only once it is set back.
    QPalette iconPal = m_icon->palette();
    iconPal.setColor(QPalette::WindowText, theme.primaryColor());
    m_icon->setPalette(iconPal);

    // Without its local payment server the application cannot work, and no network would
    // help: the operator is told what is wrong (the reason is on the console).
    auto *message = new QLabel(localServer ? QStringLiteral("Não foi possível iniciar o servidor de pagamentos local!")
                                           : QStringLiteral("Sem conexão com internet!"));
    message->setObjectName(QStringLiteral("noInternetMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setFont(theme.title2().font());
    QPalette msgPal = message->palette();
    msgPal.setColor(QPalette::WindowText, theme.primaryColor());
    message->setPalette(msgPal);

    ButtonBase::Params reloadParams;
    reloadParams.text = QStringLiteral("Recarregar");
    // The callback holds a QPointer, so a call after the page is gone sees null instead of a
    // dangling pointer. The navigator is looked up at the press, and without one nothing happens.
    reloadParams.onPressed = [self = QPointer<NoInternetPage>(this)] {
        if (auto *nav = Navigator::of(self))
            nav->offAllNamed(RouteNames::splash);
    };
    reloadParams.width = 150;
    reloadParams.height = 45;
    reloadParams.color = theme.primaryColor();
    reloadParams.textColor = Qt::white;
    auto *reload = new ButtonBase(std::move(reloadParams));
    reload->setObjectName(QStringLiteral("reloadButton"));
    // The screen's one control takes the focus when the screen does.
    setFocusProxy(reload);

    // The labels and the button were made without a parent; this layout makes them children of
    // m_content, which deletes them with itself.
    auto *inner = new QVBoxLayout(m_content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(m_icon);
    inner->addWidget(message);
    inner->addSpacing(15);
    inner->addWidget(reload, 0, Qt::AlignHCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowsBar(this));
    // Equal stretches above and below keep the content centred in the height left under the title
    // bar.
    column->addStretch(1);
    column->addWidget(m_content);
    column->addStretch(1);
}

void NoInternetPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double w = ScreenSize::getDeviceWidth(this);
    const double h = ScreenSize::getDeviceHeight(this);
    // Sizes are cut to whole pixels: a height of 768 gives 153.6, so 153 for both the glyph and
    // its label; a width of 1280 gives margins of 64.
    const int iconPx = int(h * 0.20);
    m_icon->setFont(MaterialIcons::font(iconPx));
    m_icon->setFixedHeight(iconPx);
    const int side = int(w * 0.05);
    m_content->setContentsMargins(side, 0, side, 0);
}

void NoInternetPage::mousePressEvent(QMouseEvent *event)
{
    // A tap outside the controls takes the keyboard focus away from whatever had it.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // The base handler ignores the event, so the press still travels on to the parent widget.
    QWidget::mousePressEvent(event);
}
