// The home screen's frame and side menu, and the profile page of the signed-in point of sale.
#include "screens/home/HomeImgGradientContainer.h"
#include "screens/home/HomePage.h"
#include "screens/home/ProfilePage.h"
#include "screens/home/SidebarX.h"
#include "screens/home/SidebarXController.h"
#include "screens/home/SidebarXItemButton.h"
#include "screens/home/UserDetailCard.h"
#include "ui/images/CustomNetworkImage.h"
#include "ui/page/BottomBar.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"

#include "EventWaits.h"
#include "GuiHost.h"

#include <QEnterEvent>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

namespace {
// Builds the data handed to setUserData(). An undefined argument leaves its key out, while a null
// one is stored as a JSON null, so "absent" and "present but null" stay different inputs. A
// QString() argument is a third case: it becomes an empty JSON string.
QJsonObject pointOfSale(const QJsonValue &name, const QJsonValue &trade, const QJsonValue &logo)
{
    QJsonObject data;
    if (!name.isUndefined())
        data.insert(QStringLiteral("point_of_sales_name"), name);
    if (!trade.isUndefined())
        data.insert(QStringLiteral("fantasy_name"), trade);
    if (!logo.isUndefined())
        data.insert(QStringLiteral("customer_logo"), logo);
    return data;
}

// Expected colours come from the live theme, so the tests follow a change of primary colour.
// QColor equality compares stored components, not rounded percentages, so the widget's alpha must
// end up as the same stored value as the one set here.
QColor primaryAt(double alpha)
{
    QColor c = MyThemes::of().primaryColor();
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace

// The test functions build a fresh window through open(), and cleanup() tears it down, so no
// selection, focus or menu width carries over from one test or data row to the next.
class TestHomePage : public QObject {
    Q_OBJECT
    std::unique_ptr<GuiHost> m_host;
    // Set by open() and handed to the host's setPage(); nothing in this class deletes it. It may
    // be used between open() and cleanup(), not after the host is reset.
    HomePage *m_home = nullptr;
    // Takes connections and never answers: a logo from here stays loading.
    QTcpServer m_silent;

    // Looks the entry up by object name, at any depth below the page. Callers dereference the
    // result directly, so the name must match an existing entry and open() must have run.
    SidebarXItemButton *entry(const char *name)
    {
        return m_home->findChild<SidebarXItemButton *>(QString::fromLatin1(name));
    }

    // The user data and version are in place before HomePage is constructed, so the page can read
    // them from its constructor onwards. The default width of 800 gives an extended menu of 160
    // px.
    void open(const QJsonObject &data, QSize size = QSize(800, 600))
    {
        m_host = std::make_unique<GuiHost>(size);
        m_host->user().setUserData(QStringLiteral("CODE"), data);
        m_host->user().appVersion = QStringLiteral("1.2.3");
        m_home = new HomePage;
        m_host->setPage(m_home);
        QVERIFY(m_host->show());
    }

private Q_SLOTS:
    // Runs once, before the first test and before any data table is built. The rows of the profile
    // card test need the server's port, so listening has to start here. Port 0 lets the system
    // pick a free one.
    void initTestCase()
    {
        registerApplicationFonts();
        QVERIFY(m_silent.listen(QHostAddress::LocalHost, 0));
    }
    // Also runs after a failed test. Without it, the assignment in open() would construct the new
    // host while the previous one was still alive.
    void cleanup() { m_host.reset(); }

    void firstDisplayIsTheExtendedMenuOnTheProfile()
    {
        open(pointOfSale(QStringLiteral("loja central"), QStringLiteral("central"), QString()));
        SidebarX *menu = m_home->sidebar();
        QVERIFY(m_home->controller()->extended());
        QCOMPARE(m_home->controller()->selectedIndex(), 0);
        // The extended menu takes a fifth of the window: 160 px here, and 256 px at 1280 and 200
        // px at 1000 in the collapsing test.
        QCOMPARE(menu->width(), 800 / 5);
        QVERIFY(entry("menuProfile")->isSelected());
        QVERIFY(!entry("menuPayments")->isSelected());
        QCOMPARE(entry("menuProfile")->label()->text(), QStringLiteral("Perfil"));
        QCOMPARE(entry("menuHistory")->label()->text(), QStringLiteral("Histórico de pagamentos"));
        // The logout entry has a fixed opaque colour, while the history entry's icon takes the
        // theme's primary colour at 75 % opacity.
        QCOMPARE(entry("menuLogout")->iconColor(), QColor::fromRgba(0xFFE94057));
        QCOMPARE(entry("menuHistory")->iconColor(), primaryAt(0.75));
        QCOMPARE(menu->toggleButton()->glyph(), MaterialIcons::arrowBack);

        auto *profile = qobject_cast<ProfilePage *>(m_home->currentPage());
        QVERIFY(profile);
        // The bottom bar sits under the page, beside the menu.
        BottomBar *bar = m_home->bottomBar();
        QVERIFY(bar->isVisible());
        // Bar, menu and page need not share a parent, so positions are mapped into the home page's
        // coordinates before they are compared.
        QCOMPARE(bar->mapTo(m_home, QPoint(0, 0)).x(), menu->width());
        QVERIFY(bar->mapTo(m_home, QPoint(0, 0)).y() >= profile->mapTo(m_home, QPoint(0, profile->height())).y());
        QVERIFY(bar->versionLabel()->text().startsWith(QStringLiteral("Versão 1.2.3 - ")));

        // The card overlaps the banner's lower part, at most 500 wide and centred.
        UserDetailCard *card = profile->card();
        QCOMPARE(card->y(), 120);
        QVERIFY(card->y() < profile->banner()->height());
        QCOMPARE(card->width(), 500);
        // The division is in whole pixels: a page 640 wide puts the card at x = 70, and an odd
        // remainder loses its half pixel.
        QCOMPARE(card->x(), (profile->width() - 500) / 2);
    }

    // The name and trade columns hold the text the labels must show, where an empty string also
    // means a hidden label. The fetches column tells whether the logo must stay out of its
    // fallback state.
    void profileCardShowsWhatThePointOfSaleHas_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trade");
        QTest::addColumn<bool>("fetches");
        // Just the first letter is raised, an accented one included, and the second word keeps its
        // lower case. The logo address points at the silent server, so the image neither arrives
        // nor fails during the test.
        QTest::newRow("lower case names, web logo")
            << pointOfSale(QStringLiteral("loja central"), QStringLiteral("ótica boa"),
                           QStringLiteral("http://127.0.0.1:%1/logo.png").arg(m_silent.serverPort()))
            << QStringLiteral("Loja central") << QStringLiteral("Ótica boa") << true;
        QTest::newRow("empty name, logo not a web address")
            << pointOfSale(QString(), QStringLiteral("Barraca"), QStringLiteral("logo-feira.png")) << QString()
            << QStringLiteral("Barraca") << false;
        QTest::newRow("nothing but nulls")
            << pointOfSale(QJsonValue::Null, QJsonValue::Null, QJsonValue::Null) << QString() << QString() << false;
        QTest::newRow("nothing at all") << QJsonObject() << QString() << QString() << false;
    }

    void profileCardShowsWhatThePointOfSaleHas()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QString, name);
        QFETCH(QString, trade);
        QFETCH(bool, fetches);
        open(data);
        auto *card = m_home->findChild<UserDetailCard *>();
        QVERIFY(card);
        QCOMPARE(card->nameLabel()->isVisible(), !name.isEmpty());
        QCOMPARE(card->nameLabel()->text(), name);
        QCOMPARE(card->tradeNameLabel()->isVisible(), !trade.isEmpty());
        QCOMPARE(card->tradeNameLabel()->text(), trade);
        CustomNetworkImage *logo = card->logo();
        QCOMPARE(logo->params().fallbackIcon, MaterialIcons::personOff);
        QCOMPARE(logo->size(), QSize(70, 70)); // the room inside the 80 px circle
        // An unset logoUrl counts as an empty address here, so rows without a usable logo compare
        // with an empty imageUrl.
        QCOMPARE(logo->params().imageUrl, m_host->user().logoUrl.value_or(QString()));
        // Comparing two booleans checks both directions: a web address must not fall back, and the
        // other rows must have done so already, without any waiting.
        QCOMPARE(logo->state() == CustomNetworkImage::State::Fallback, !fetches);
    }

    void choosingAnEntryReplacesThePage()
    {
        open(pointOfSale(QStringLiteral("Loja"), QStringLiteral("Loja"), QString()));
        // A QPointer turns null when its widget is destroyed, so the check after the click proves
        // that the old page was deleted by the time the click returned, not merely hidden.
        QPointer<QWidget> profile = m_home->currentPage();
        QTest::mouseClick(entry("menuPayments"), Qt::LeftButton);
        QVERIFY(!profile); // discarded with its state
        QPointer<QWidget> payments = m_home->currentPage();
        QCOMPARE(payments->objectName(), QStringLiteral("newPaymentPage"));
        QVERIFY(entry("menuPayments")->isSelected());
        QVERIFY(!entry("menuProfile")->isSelected());

        // The entry already selected changes nothing.
        QTest::mouseClick(entry("menuPayments"), Qt::LeftButton);
        // The same pointer means the page was kept, not rebuilt as another page of the same kind.
        QCOMPARE(m_home->currentPage(), payments.data());

        QTest::mouseClick(entry("menuHistory"), Qt::LeftButton);
        QCOMPARE(m_home->currentPage()->objectName(), QStringLiteral("paymentHistoryPage"));

        // The page that comes is laid out at once, not drawn halfway first: every paint shows
        // its card where it stays. (That it is drawn once is counted by tarvo-bench-paints.)
        struct ProfilePaints : QObject {
            QList<QRect> cardAt;
            // Gives the card's rectangle in page coordinates, or a null one when the page has no
            // card yet. A paint that came too early therefore shows up as a mismatch with the
            // final place.
            static QRect cardPlace(const ProfilePage *page)
            {
                const QWidget *card = page->card();
                return card ? QRect(card->mapTo(page, QPoint()), card->size()) : QRect();
            }
            // Installed on the application, so it sees events for all widgets and keeps the paints
            // addressed to a ProfilePage itself. It runs before the page handles the event, and
            // returning false lets the paint go ahead.
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (auto *page = qobject_cast<ProfilePage *>(watched); page && event->type() == QEvent::Paint)
                    cardAt << cardPlace(page);
                return false;
            }
        } paints;
        // Must be installed before the click, since the new page does not exist until then and its
        // first paint is the one that matters.
        qApp->installEventFilter(&paints);
        // A failing check returns from the test early, and the guard still removes the filter.
        // Declared after paints, it runs before that object is destroyed.
        const auto removeSpy = qScopeGuard([&paints] { qApp->removeEventFilter(&paints); });
        QTest::mouseClick(entry("menuProfile"), Qt::LeftButton);
        auto *chosen = qobject_cast<ProfilePage *>(m_home->currentPage());
        QVERIFY(chosen);
        QVERIFY(!payments);
        QTRY_VERIFY(!paints.cardAt.isEmpty());
        // Whatever layout was still to run has run: the card is where it stays.
        QVERIFY(turnEventLoop());
        const QRect stays = ProfilePaints::cardPlace(chosen);
        // Without this, a page with no card at all would pass, as null rectangles equal each
        // other.
        QVERIFY(!stays.isEmpty());
        for (const QRect &at : std::as_const(paints.cardAt))
            QCOMPARE(at, stays);
    }

    void collapsingKeepsThePageAndIgnoresTogglesWhileMoving()
    {
        open(pointOfSale(QStringLiteral("Loja"), QStringLiteral("Loja"), QString()), QSize(1280, 800));
        SidebarX *menu = m_home->sidebar();
        QCOMPARE(menu->width(), 256);
        // Moves the selection off the default entry, so the later checks would notice a toggle
        // that reset it.
        QTest::mouseClick(entry("menuHistory"), Qt::LeftButton);
        QPointer<QWidget> page = m_home->currentPage();

        QTest::mouseClick(menu->toggleButton(), Qt::LeftButton);
        QVERIFY(!m_home->controller()->extended());
        QVERIFY(menu->isAnimating());
        // A second press while the width changes is ignored.
        QTest::mouseClick(menu->toggleButton(), Qt::LeftButton);
        QVERIFY(!m_home->controller()->extended());
        QTRY_VERIFY(!menu->isAnimating());
        // When the movement ends, the label must be both fully transparent and hidden. The page
        // pointer and the selection must be unchanged, as the toggle touches neither.
        QCOMPARE(menu->width(), SidebarX::collapsedWidth);
        QCOMPARE(entry("menuHistory")->labelOpacity(), 0.0);
        QVERIFY(!entry("menuHistory")->label()->isVisible());
        QCOMPARE(menu->toggleButton()->glyph(), MaterialIcons::menu);
        QCOMPARE(m_home->currentPage(), page.data());
        QVERIFY(entry("menuHistory")->isSelected());

        QTest::mouseClick(menu->toggleButton(), Qt::LeftButton);
        QTRY_VERIFY(!menu->isAnimating());
        QCOMPARE(menu->width(), 256);
        QCOMPARE(entry("menuHistory")->labelOpacity(), 1.0);
        QCOMPARE(menu->toggleButton()->glyph(), MaterialIcons::arrowBack);
        QCOMPARE(m_home->currentPage(), page.data());

        // The extended width follows the window.
        m_host->resize(QSize(1000, 700));
        QCOMPARE(menu->width(), 200);
    }

    void sideMenuDrivenByKeys()
    {
        open(pointOfSale(QStringLiteral("Loja"), QStringLiteral("Loja"), QString()));
        QWidget *window = m_host->window();
        window->activateWindow();
        // hasFocus() is true only in the active window, so the key checks cannot start before
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto focused = [window] { return window->focusWidget() ? window->focusWidget()->objectName() : QString(); };
        // The target is looked up at each press, so a key goes to whichever widget the previous
        // key left focused.
        auto press = [window](Qt::Key key) { QTest::keyClick(window->focusWidget(), key); };

        // Tab reaches the menu first; the arrows walk it top to bottom and round.
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("menuProfile"));
        QStringList walked;
        // Six steps make a full round from menuProfile: four more entries, the toggle, then
        // menuProfile again.
        for (int i = 0; i < 6; ++i) {
            press(Qt::Key_Down);
            walked << focused();
        }
        QCOMPARE(walked, (QStringList{QStringLiteral("menuPayments"), QStringLiteral("menuHistory"),
                                      QStringLiteral("menuCustomerDisplay"), QStringLiteral("menuLogout"),
                                      QStringLiteral("sidebarToggle"), QStringLiteral("menuProfile")}));
        press(Qt::Key_Up);
        QCOMPARE(focused(), QStringLiteral("sidebarToggle"));
        press(Qt::Key_Home);
        QCOMPARE(focused(), QStringLiteral("menuProfile"));
        // The entry with the keyboard cursor is ringed.
        QVERIFY(entry("menuProfile")->hasFocus());

        // Enter and Space choose.
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QCOMPARE(m_home->controller()->selectedIndex(), 1);
        QCOMPARE(m_home->currentPage()->objectName(), QStringLiteral("newPaymentPage"));
        QCOMPARE(focused(), QStringLiteral("menuPayments")); // the cursor stays on the entry
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        QCOMPARE(m_home->controller()->selectedIndex(), 2);
        QCOMPARE(m_home->currentPage()->objectName(), QStringLiteral("paymentHistoryPage"));

        // The toggle, from the keyboard too.
        press(Qt::Key_End);
        QCOMPARE(focused(), QStringLiteral("sidebarToggle"));
        // The accessible name tells what a press would do, not the present state, so it changes
        // once the menu is collapsed.
        QCOMPARE(m_home->sidebar()->toggleButton()->accessibleName(), QStringLiteral("Recolher menu"));
        press(Qt::Key_Enter);
        QVERIFY(!m_home->controller()->extended());
        // The wait is needed because a toggle pressed during the movement is ignored, and the
        // Space below would then do nothing.
        QTRY_VERIFY(!m_home->sidebar()->isAnimating());
        QCOMPARE(m_home->sidebar()->toggleButton()->accessibleName(), QStringLiteral("Expandir menu"));
        press(Qt::Key_Space);
        QVERIFY(m_home->controller()->extended());
    }

    void focusStaysInThePageWhenItsControlVanishes()
    {
        open(pointOfSale(QStringLiteral("Loja"), QStringLiteral("Loja"), QString()));
        QWidget *window = m_host->window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        m_home->controller()->selectIndex(1);
        QWidget *page = m_home->currentPage();
        auto *button = page->findChild<QWidget *>(QStringLiteral("newPaymentButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(window->focusWidget(), button);
        // The view holding the focused control goes away (as when a charge replaces it).
        auto *view = page->findChild<QWidget *>(QStringLiteral("newPaymentStart"));
        // The button must lie inside the view, or hiding the view would not take the focus away
        // and the test would prove nothing.
        QVERIFY(view && view->isAncestorOf(button));
        // When a focused widget is hidden, Qt passes the focus along the tab chain, which could
        // lead out of the page and into the side menu.
        view->hide();
        QWidget *focused = window->focusWidget();
        // isAncestorOf() is false for the widget itself, so focus on the page is tested
        // separately.
        QVERIFY(focused == page || page->isAncestorOf(focused));
        QVERIFY(!m_home->sidebar()->isAncestorOf(focused));
    }

    void selectionAndHoverHighlights()
    {
        open(pointOfSale(QStringLiteral("Loja"), QStringLiteral("Loja"), QString()));
        QCOMPARE(entry("menuProfile")->highlightColor(), primaryAt(0.08));
        // Only the alpha is checked, as the other components of a fully transparent colour do not
        // show.
        QCOMPARE(entry("menuPayments")->highlightColor().alpha(), 0);
        // Enter and leave are sent straight to the entries, so the result does not depend on where
        // the real pointer is. sendEvent() delivers at once, and the colour can be read on the
        // next line.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(entry("menuPayments"), &enter);
        QCOMPARE(entry("menuPayments")->highlightColor(), primaryAt(0.10));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(entry("menuPayments"), &leave);
        QCOMPARE(entry("menuPayments")->highlightColor().alpha(), 0);
        // The selected entry keeps its own highlight under the pointer.
        QCoreApplication::sendEvent(entry("menuProfile"), &enter);
        // 0.08 rather than the 0.10 of hovering shows that selection wins over hover instead of
        // adding to it.
        QCOMPARE(entry("menuProfile")->highlightColor(), primaryAt(0.08));
    }
};

// Supplies main() with a QApplication and runs the private slots in the order they are declared.
// The class is defined in a source file, so its moc output has to be included below.
QTEST_MAIN(TestHomePage)
#include "tst_HomePage.moc"
