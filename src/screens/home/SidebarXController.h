#pragma once

#include <QObject>

// The side menu's state: the selected position and whether the menu is extended. The
// footer entries come after the items: position items().size() is "Sair".
class SidebarXController : public QObject {
    Q_OBJECT
public:
    explicit SidebarXController(int selectedIndex = 0, bool extended = true, QObject *parent = nullptr);

    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    [[nodiscard]] bool extended() const { return m_extended; }

    void selectIndex(int index);
    void setExtended(bool extended);
    void toggleExtended() { setExtended(!m_extended); }

Q_SIGNALS:
    void selectedIndexChanged(int index);
    void extendedChanged(bool extended);

private:
    int m_selectedIndex;
    bool m_extended;
};
