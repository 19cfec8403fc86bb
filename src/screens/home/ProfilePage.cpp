/*
 * Places the profile page's two children by hand, without a layout. The banner spans the full
 * width at its hinted height, and the card is centred over it. A resize of the page and the
 * callback given to the window watcher both end in relayout, which works out both geometries
 * afresh from the current sizes and keeps no state between runs.
 */
#include "screens/home/ProfilePage.h"

#include "navigation/Navigator.h"

#include "screens/home/HomeImgGradientContainer.h"
#include "screens/home/UserDetailCard.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/PageBackground.h"
#include "ui/theme/ScreenSize.h"
#include "ui/window/WindowResizeWatcher.h"

#include <algorithm>

ProfilePage::ProfilePage(QWidget *parent, Navigator *navigator)
    : QWidget(parent)
    , m_banner(new HomeImgGradientContainer(this))
    , m_card(new UserDetailCard(this, navigator))
{
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("profilePage"));
    fillWithPageBackground(this);
    // The card lies over the banner.
    m_card->raise();
    new WindowResizeWatcher(this, [this] { relayout(); });
}

void ProfilePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ProfilePage::relayout()
{
    const double inset = ScreenSize::getDeviceStatucBarHeight(this);
    m_banner->setGeometry(0, 0, width(), m_banner->sizeHint().height());
    // As wide as the window, at most 500, and 20 from the page's sides.
    const int cardWidth = std::max(
        0, std::min({int(ScreenSize::getDeviceWidth(this)), UserDetailCard::maxWidth, width() - 2 * cardMargin}));
    const int cardHeight =
        m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : m_card->sizeHint().height();
    // A page 400 wide in a window 1000 wide gives min(1000, 500, 360) = 360, so the card starts at
    // x = 20.
    m_card->setGeometry((width() - cardWidth) / 2, int(inset + cardTop), cardWidth, cardHeight);
}
