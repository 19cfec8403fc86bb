#include "screens/home/HomePage.h"

#include "navigation/Navigator.h"

#include "navigation/SettleFrame.h"
#include "screens/home/SidebarX.h"
#include "screens/home/SidebarXController.h"
#include "screens/home/SidebarXItems.h"
#include "ui/page/BottomBar.h"
#include "ui/page/TapToUnfocus.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/PageBackground.h"
#include "ui/window/WindowsBar.h"

#include <QApplication>
#include <QShortcut>
#include <QHBoxLayout>
#include <QVBoxLayout>

HomePage::HomePage(QWidget *parent, Navigator *navigator)
    : QWidget(parent)
    , m_controller(new SidebarXController(0, true, this))
    , m_pageArea(new QVBoxLayout)
    , m_bottomBar(new BottomBar)
{
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("homePage"));
    fillWithPageBackground(this);
    TapToUnfocus::install(this);

    m_sidebar = new SidebarX(m_controller, SidebarXItems::items(), SidebarXItems::footerItems());

    m_pageArea->setContentsMargins(0, 0, 0, 0);
    m_pageArea->setSpacing(0);
    m_pageArea->addWidget(m_bottomBar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_sidebar);
    body->addLayout(m_pageArea, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowsBar(this));
    column->addLayout(body, 1);

    connect(m_controller, &SidebarXController::selectedIndexChanged, this, &HomePage::showPage);
    // Alt+1, Alt+2, Alt+3 choose the menu's pages from anywhere on the screen.
    for (int i = 0; i < SidebarXItems::itemsWidgets().size() && i < 9; ++i) {
        auto *key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)), this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [this, i] {
            Navigator *nav = Navigator::of(this);
            if (!nav || nav->dialogCount() == 0)
                m_controller->selectIndex(i);
        });
    }
    showPage(m_controller->selectedIndex());

    // When the control with the focus vanishes from the page (a view replaced by another),
    // the toolkit hands the focus to the next Tab stop, round to the side menu; a key
    // pressed then would choose a menu entry. The focus stays in the page instead.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old && now && m_page && m_sidebar->isAncestorOf(now) && m_page->isAncestorOf(old) && !old->isVisible())
            m_page->setFocus(Qt::OtherFocusReason);
    });
}

void HomePage::showPage(int index)
{
    const auto &pages = SidebarXItems::itemsWidgets();
    // A footer entry ("Sair") has no page: the page on display stays until sign-out
    // replaces the whole screen.
    if (index < 0 || index >= pages.size())
        return;
    if (m_page) {
        m_pageArea->removeWidget(m_page);
        delete m_page;
    }
    m_page = pages.at(index)(Navigator::of(this));
    m_pageArea->insertWidget(0, m_page, 1);
    m_page->show(); // now, not on the next turn of the event loop, so that it is laid out now
    settleFrame();
}
