#pragma once

#include "screens/home/SidebarXItems.h"

#include <QAbstractButton>

class ShrinkLabel;

// One entry of the side menu: its icon, and its label faded by the menu's extension, on a
// rounded highlight when it is selected (primary colour at 8 %) or under the pointer (10 %),
// ringed while it has the keyboard focus. Return, Enter and Space choose it.
class SidebarXItemButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int iconSize = 20;
    // The icon's centre, from the entry's left edge; the label starts after it.
    static constexpr int iconCentre = 25;
    static constexpr int itemHeight = 48;
    static constexpr double radius = 10;

    explicit SidebarXItemButton(const SidebarXItem &item, QWidget *parent = nullptr);

    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    // 0: icon only; 1: label fully shown.
    void setLabelOpacity(double opacity);
    [[nodiscard]] double labelOpacity() const { return m_labelOpacity; }
    [[nodiscard]] ShrinkLabel *label() const { return m_label; }
    [[nodiscard]] QColor iconColor() const;
    // The highlight drawn now; transparent when there is none.
    [[nodiscard]] QColor highlightColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    SidebarXItem m_item;
    ShrinkLabel *m_label;
    bool m_selected = false;
    bool m_hovered = false;
    double m_labelOpacity = 1;
};
