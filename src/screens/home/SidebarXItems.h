#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class Navigator;
class QWidget;

// One entry of the side menu.
struct SidebarXItem {
    char16_t icon = 0;
    QString label;
    QColor iconColor; // invalid: the menu's own icon colour
    std::function<void()> onTap;
    QString objectName;
    // An entry that only runs its action (a dialog) and leaves the selection where it was.
    bool selectable = true;
};

// The side menu's fixed lists, made on first use and kept for the run.
class SidebarXItems {
public:
    using PageFactory = std::function<QWidget *(Navigator *navigator)>;

    // "Perfil", "Pagamentos", "Histórico de pagamentos".
    static const QList<SidebarXItem> &items();
    // "Tela do cliente" (where the customer display is) and "Sair" (signs out).
    static const QList<SidebarXItem> &footerItems();
    // The page of each entry of items(), by position; each call makes a new page.
    static const QList<PageFactory> &itemsWidgets();

    static constexpr QRgb logoutColor = 0xFFE94057;
};
