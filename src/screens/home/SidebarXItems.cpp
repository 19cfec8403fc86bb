/*
 * Defines the menu's entries, the actions of the footer ones and the factories for the pages. The
 * main entries carry no action: choosing one only changes the selection. Entries and factories are
 * separate lists matched by position, so adding, removing or moving one in either list needs the
 * same change in the other.
 */
#include "screens/home/SidebarXItems.h"

#include "access/AuthController.h"
#include "screens/customer/CustomerDisplayDialog.h"
#include "screens/history/PaymentHistoryPage.h"
#include "screens/home/ProfilePage.h"
#include "screens/payment/NewPaymentPage.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/theme/AppFonts.h"

#include <QWidget>

const QList<SidebarXItem> &SidebarXItems::items()
{
    static const QList<SidebarXItem> list = {
        {MaterialIcons::person, QStringLiteral("Perfil"), {}, {}, QStringLiteral("menuProfile")},
        {MaterialIcons::qrCode, QStringLiteral("Pagamentos"), {}, {}, QStringLiteral("menuPayments")},
        {MaterialIcons::list, QStringLiteral("Histórico de pagamentos"), {}, {}, QStringLiteral("menuHistory")},
    };
    return list;
}

const QList<SidebarXItem> &SidebarXItems::footerItems()
{
    // The first entry sets selectable to false, so it runs its action without moving the
    // highlight; the second keeps the default and is selected before its action runs.
    static const QList<SidebarXItem> list = {
        {MaterialIcons::desktopWindows,
         CustomerDisplayDialog::title,
         {},
         [] { CustomerDisplayDialog::open(); },
         QStringLiteral("menuCustomerDisplay"),
         false},
        {MaterialIcons::personOff, QStringLiteral("Sair"), QColor::fromRgba(logoutColor),
         [] { runGuarded(implementLogout()); }, QStringLiteral("menuLogout")},
    };
    return list;
}

const QList<SidebarXItems::PageFactory> &SidebarXItems::itemsWidgets()
{
    // Pages are made without a parent, so the caller has to give each one an owner.
    static const QList<PageFactory> list = {
        [](Navigator *navigator) { return static_cast<QWidget *>(new ProfilePage(nullptr, navigator)); },
        [](Navigator *navigator) { return static_cast<QWidget *>(new NewPaymentPage(nullptr, navigator)); },
        [](Navigator *navigator) { return static_cast<QWidget *>(new PaymentHistoryPage(nullptr, navigator)); },
    };
    return list;
}
