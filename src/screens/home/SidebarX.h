#pragma once

#include "screens/home/SidebarXItems.h"

#include <QList>
#include <QWidget>

class IconButton;
class QVariantAnimation;
class SidebarXController;
class SidebarXItemButton;

// The collapsible side menu: the items from the top, the footer entries at its foot and
// the toggle under them. 70 wide collapsed, a fifth of the window extended; the width
// changes over 300 ms while the labels fade. Choosing an entry selects it in the
// controller and runs its action; the toggle flips the extension unless the width is
// still changing. From the keyboard, Tab reaches the entries and the toggle, the arrows
// (and Home, End) move between them, and Return, Enter or Space chooses.
class SidebarX : public QWidget {
    Q_OBJECT
public:
    static constexpr int collapsedWidth = 70;
    static constexpr double extendedFraction = 0.2;
    static constexpr int animationMs = 300;
    static constexpr int sideMargin = 10;

    SidebarX(SidebarXController *controller, QList<SidebarXItem> items, QList<SidebarXItem> footerItems,
             QWidget *parent = nullptr);

    [[nodiscard]] int extendedWidth() const;
    [[nodiscard]] bool isAnimating() const;
    // The entries, items first, then the footer ones.
    [[nodiscard]] const QList<SidebarXItemButton *> &entries() const { return m_entries; }
    [[nodiscard]] IconButton *toggleButton() const { return m_toggle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The entries and the toggle, top to bottom.
    [[nodiscard]] QList<QWidget *> keyboardStops() const;
    void choose(int index);
    void onToggle();
    void animateTo(int width);
    void applyWidth(int width);
    void syncSelection();
    void followWindow();

    SidebarXController *m_controller;
    QList<SidebarXItem> m_items;
    QList<SidebarXItemButton *> m_entries;
    IconButton *m_toggle;
    QVariantAnimation *m_animation;
};
