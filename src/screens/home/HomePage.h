#pragma once

#include <QPointer>
#include <QWidget>

class Navigator;
class BottomBar;
class QVBoxLayout;
class SidebarX;
class SidebarXController;

// The "/home-page" screen: the title bar across the top, the side menu on the left and the
// selected page over the bottom bar. The menu starts extended on "Perfil". Only the
// selected page exists: choosing another entry discards it with its state.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr, Navigator *navigator = nullptr);

    [[nodiscard]] SidebarXController *controller() const { return m_controller; }
    [[nodiscard]] SidebarX *sidebar() const { return m_sidebar; }
    // The page shown now.
    [[nodiscard]] QWidget *currentPage() const { return m_page; }
    [[nodiscard]] BottomBar *bottomBar() const { return m_bottomBar; }

private:
    void showPage(int index);

    SidebarXController *m_controller;
    SidebarX *m_sidebar;
    QVBoxLayout *m_pageArea;
    QPointer<QWidget> m_page;
    BottomBar *m_bottomBar;
};
