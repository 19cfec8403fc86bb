// The frameless main window as a desktop window: resized by its border band (by hand here,
// where the platform has no system resize), and its title bar usable while a dialog is up.
// Pointer input goes through the native window, as the platform delivers it, so whatever
// covers a point (a dialog's scrim) gets the event.
#include "app/MainWindow.h"
#include "model/User.h"
#include "navigation/Navigator.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/window/WindowEdgeResizer.h"
#include "ui/window/WindowsBar.h"

#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// A page like the application's: the title bar over a body with one button.
QWidget *pageWithTitleBar(int *bodyClicks)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowsBar(page));
    auto *button = new ButtonBase({.text = QStringLiteral("Corpo"), .onPressed = [bodyClicks] { ++*bodyClicks; }});
    button->setObjectName(QStringLiteral("bodyButton"));
    column->addWidget(button, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

Qt::CursorShape overrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BitmapCursor;
}
} // namespace

class TestWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindow> m_window;
    User m_user;
    Navigator *m_nav = nullptr;
    int m_bodyClicks = 0;

    QWindow *handle() const { return m_window->windowHandle(); }

    // A point of `widget` in the native window's coordinates.
    QPoint inWindow(QWidget *widget) const { return widget->mapTo(m_window.get(), widget->rect().center()); }

    // Moves the pointer to where `global` is, in the window's current coordinates, and lets
    // the window take the geometry that follows.
    void moveTo(QPoint global)
    {
        QTest::mouseMove(handle(), handle()->mapFromGlobal(global));
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { registerApplicationFonts(); }

    void init()
    {
        m_bodyClicks = 0;
        m_window = std::make_unique<MainWindow>();
        m_nav = new Navigator(m_window.get(), &m_user, m_window.get());
        int *clicks = &m_bodyClicks;
        m_nav->setRoutes({RouteDefinition{
            QStringLiteral("/page"), [clicks](const RouteContext &) { return pageWithTitleBar(clicks); }, {}, {}}});
        m_nav->offAllNamed(QStringLiteral("/page"));
        m_window->setGeometry(100, 100, 1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->geometry(), QRect(100, 100, 1000, 700));
    }

    void cleanup()
    {
        m_window.reset();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr); // no resize cursor left behind
    }

    void resizeByEdgesAndCorners_data()
    {
        QTest::addColumn<QPoint>("press"); // in the window, at the start
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QRect>("expected");
        const int w = 1000, h = 700;
        QTest::newRow("right") << QPoint(w - 2, 300) << QPoint(120, 30) << int(Qt::SizeHorCursor)
                               << QRect(100, 100, 1120, 700);
        QTest::newRow("left") << QPoint(1, 300) << QPoint(-50, 25) << int(Qt::SizeHorCursor)
                              << QRect(50, 100, 1050, 700);
        QTest::newRow("top") << QPoint(500, 1) << QPoint(-20, -40) << int(Qt::SizeVerCursor)
                             << QRect(100, 60, 1000, 740);
        QTest::newRow("bottom") << QPoint(500, h - 1) << QPoint(0, 60) << int(Qt::SizeVerCursor)
                                << QRect(100, 100, 1000, 760);
        QTest::newRow("top-left") << QPoint(1, 1) << QPoint(-30, -20) << int(Qt::SizeFDiagCursor)
                                  << QRect(70, 80, 1030, 720);
        QTest::newRow("top-right") << QPoint(w - 1, 2) << QPoint(30, -20) << int(Qt::SizeBDiagCursor)
                                   << QRect(100, 80, 1030, 720);
        QTest::newRow("bottom-left") << QPoint(2, h - 2) << QPoint(-30, 20) << int(Qt::SizeBDiagCursor)
                                     << QRect(70, 100, 1030, 720);
        QTest::newRow("bottom-right") << QPoint(w - 3, h - 3) << QPoint(30, 20) << int(Qt::SizeFDiagCursor)
                                      << QRect(100, 100, 1030, 720);
        // Along the top band, near the corner still takes both edges.
        QTest::newRow("top band near the left corner")
            << QPoint(12, 3) << QPoint(-10, -10) << int(Qt::SizeFDiagCursor) << QRect(90, 90, 1010, 710);
        // The minimum size holds; the edge that is not dragged stays put.
        QTest::newRow("right, past the minimum")
            << QPoint(w - 2, 300) << QPoint(-500, 0) << int(Qt::SizeHorCursor) << QRect(100, 100, 800, 700);
        QTest::newRow("left, past the minimum")
            << QPoint(1, 300) << QPoint(500, 0) << int(Qt::SizeHorCursor) << QRect(300, 100, 800, 700);
        QTest::newRow("top-left, past the minimum")
            << QPoint(1, 1) << QPoint(600, 600) << int(Qt::SizeFDiagCursor) << QRect(300, 200, 800, 600);
        QTest::newRow("bottom-right, past the minimum")
            << QPoint(w - 1, h - 1) << QPoint(-900, -900) << int(Qt::SizeFDiagCursor) << QRect(100, 100, 800, 600);
    }

    void resizeByEdgesAndCorners()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, drag);
        QFETCH(int, cursor);
        QFETCH(QRect, expected);

        const QPoint start = m_window->mapToGlobal(press);
        QTest::mouseMove(handle(), press);
        QCOMPARE(int(overrideShape()), cursor);
        QTest::mousePress(handle(), Qt::LeftButton, {}, press);
        QVERIFY(m_window->edgeResizer()->isResizingByHand());
        // Two steps, as a hand drags: the window follows each.
        moveTo(start + drag / 2);
        moveTo(start + drag);
        QTRY_COMPARE(m_window->geometry(), expected);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, handle()->mapFromGlobal(start + drag));
        QVERIFY(!m_window->edgeResizer()->isResizingByHand());
        QCOMPARE(m_window->geometry(), expected);
        // Nothing under the band was pressed, and away from it the cursor is the widgets' own.
        QCOMPARE(m_bodyClicks, 0);
        QTest::mouseMove(handle(), QPoint(m_window->width() / 2, m_window->height() / 2));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void noResizeWhileMaximised()
    {
        const QRect normal = m_window->geometry();
        m_window->showMaximized();
        QTRY_VERIFY(m_window->isMaximized() && m_window->geometry() != normal);
        const QRect maximised = m_window->geometry();
        QTest::mouseMove(handle(), QPoint(m_window->width() - 2, 300));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(m_window->width() - 2, 300));
        QVERIFY(!m_window->edgeResizer()->isResizingByHand());
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(m_window->width() - 2, 300));
        QCOMPARE(m_window->geometry(), maximised);
    }

    void titleBarStaysUsableUnderTheLoadingDialog()
    {
        loadingAlert(QStringLiteral("Conectando...")).release();
        QVERIFY(m_nav->isOverlayOpen());
        QWidget *page = m_nav->currentPage();
        auto *bar = page->findChild<WindowsBar *>(QStringLiteral("windowsBar"));
        DialogOverlay *overlay = m_nav->topDialog();
        // The scrim covers the page below the title bar, not the title bar.
        QCOMPARE(overlay->geometry(), QRect(0, WindowsBar::barHeight, 1000, 700 - WindowsBar::barHeight));
        QCOMPARE(bar->mapTo(m_window.get(), QPoint(0, bar->height())).y(), WindowsBar::barHeight);

        // A click on the page under the scrim does not reach it.
        QTest::mouseClick(handle(), Qt::LeftButton, {}, inWindow(page->findChild<QWidget *>("bodyButton")));
        QCOMPARE(m_bodyClicks, 0);

        // Dragging the title area moves the window.
        const QPoint grip(200, WindowsBar::barHeight / 2);
        const QPoint gripGlobal = m_window->mapToGlobal(grip);
        QTest::mousePress(handle(), Qt::LeftButton, {}, grip);
        moveTo(gripGlobal + QPoint(20, 10));
        moveTo(gripGlobal + QPoint(60, 30));
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, handle()->mapFromGlobal(gripGlobal + QPoint(60, 30)));
        QTRY_COMPARE(m_window->pos(), QPoint(160, 130));

        // Minimise and close answer clicks, the loading dialog still up.
        QTest::mouseClick(handle(), Qt::LeftButton, {}, inWindow(page->findChild<QWidget *>("windowsBarMinimize")));
        QTRY_VERIFY(m_window->isMinimized());
        m_window->showNormal();
        QTRY_VERIFY(!m_window->isMinimized());
        QVERIFY(m_nav->isOverlayOpen());
        QTest::mouseClick(handle(), Qt::LeftButton, {}, inWindow(page->findChild<QWidget *>("windowsBarMaximize")));
        QTRY_VERIFY(m_window->isMaximized());
        // The scrim follows the window and still leaves the title bar free.
        QTRY_COMPARE(overlay->geometry(),
                     QRect(0, WindowsBar::barHeight, m_window->width(), m_window->height() - WindowsBar::barHeight));
        QTest::mouseClick(handle(), Qt::LeftButton, {}, inWindow(page->findChild<QWidget *>("windowsBarClose")));
        QTRY_VERIFY(!m_window->isVisible());
    }
};

QTEST_MAIN(TestWindow)
#include "tst_Window.moc"
