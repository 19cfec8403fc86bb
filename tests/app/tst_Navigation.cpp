/*
 * Checks how a Navigator moves between routes and stacks dialogs over them, using bare widgets for
 * pages and cards. Each test gets a new host widget and navigator from init(), with the routes of
 * table(), and opens its own starting route. The pages keep the argument and the scoped object
 * they were built with as dynamic properties, which the tests read back through currentPage(). The
 * drawing test puts nested pages in their place and records where they are at each paint.
 * Deletion, painting and resizing are waited for, since they may come only after the call returns.
 */
#include "model/User.h"
#include "navigation/Navigator.h"

#include "EventWaits.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {
// Stands for a controller. The scope finds it by its type, and as a QObject it lets a QPointer
// notice when it is deleted.
class Probe : public QObject {
    Q_OBJECT
};

// The route name becomes the object name, so a test can tell which page it was given.
QWidget *page(const QString &name)
{
    auto *w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

QList<RouteDefinition> table()
{
    auto simple = [](const QString &name) {
        // The builder copies the name, because it runs long after this lambda has returned.
        return RouteDefinition{name,
                               [name](const RouteContext &c) {
                                   QWidget *w = page(name);
                                   w->setProperty("arg", c.argument);
                                   // Only "/first" has a binding for a Probe, so on the other
                                   // routes nothing is found and the property stays unset.
                                   if (auto *probe = c.scope->find<Probe>())
                                       w->setProperty("probe", QVariant::fromValue<QObject *>(probe));
                                   return w;
                               },
                               {},
                               {}};
    };
    // The order matters: an unknown name opens the first route in this list.
    QList<RouteDefinition> routes{simple(QStringLiteral("/first")), simple(QStringLiteral("/a")),
                                  simple(QStringLiteral("/b"))};
    // Registers only how to make the Probe; the object itself comes into being when the page
    // builder asks the scope for it.
    routes[0].binding = [](RouteScope &scope) { scope.lazyPut<Probe>([] { return new Probe; }); };
    return routes;
}

// A page of nested layouts, as the screens are built.
RouteDefinition nestedRoute(const QString &name)
{
    return RouteDefinition{name,
                           [name](const RouteContext &) {
                               auto *top = new QWidget;
                               top->setObjectName(name);
                               QWidget *parent = top;
                               // Five widgets, one inside the other, each with its own layout. A
                               // change of size has to pass through all of them before the label
                               // has its final place, so a page painted too early shows up as a
                               // wrong rectangle.
                               for (int level = 0; level < 5; ++level) {
                                   auto *child = new QWidget;
                                   (new QVBoxLayout(parent))->addWidget(child);
                                   parent = child;
                               }
                               (new QVBoxLayout(parent))->addWidget(new QLabel(name));
                               return top;
                           },
                           {},
                           {}};
}

// Where a page of nested layouts and the label inside it are, in the window.
QList<QRect> places(const QWidget *page)
{
    // A missing page or label gives an empty list, which the drawing test treats as a failure and
    // not as a position.
    const auto *label = page ? page->findChild<QLabel *>() : nullptr;
    if (!label)
        return {};
    // Both rectangles are in window coordinates, so a shift of the whole page is noticed as well
    // as one inside it.
    return {QRect(page->mapTo(page->window(), QPoint()), page->size()),
            QRect(label->mapTo(page->window(), QPoint()), label->size())};
}

// Notes where the page and its label are at every paint of the widget of a name.
class PaintSpy : public QObject {
public:
    // Set before each step to the name of the page that is coming, so paints of the page that goes
    // are left out.
    QString name;
    QList<QList<QRect>> drawn;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter sees the event before the widget does, so the geometry noted is the one about
        // to be drawn.
        if (event->type() == QEvent::Paint && watched->objectName() == name)
            drawn << places(static_cast<QWidget *>(watched));
        // Lets the event go on; returning true would stop the page from being painted.
        return false;
    }
};

// The minimum size keeps an otherwise empty widget from shrinking to nothing, which leaves a card
// to click on and to measure.
QWidget *card(int w, int h)
{
    auto *c = new QWidget;
    c->setMinimumSize(w, h);
    c->setObjectName(QStringLiteral("card"));
    return c;
}
} // namespace

class TestNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_host;
    User m_user;
    // Set anew by init() and not valid after cleanup() has destroyed the host.
    Navigator *m_nav = nullptr;

private Q_SLOTS:
    void init()
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(800, 600);
        m_nav = new Navigator(m_host.get(), &m_user, m_host.get());
        m_nav->setRoutes(table());
        m_host->show();
        // The host has to be on screen for the visibility and paint checks. It need not be active,
        // because these tests send keys straight to a dialog and not to the focus.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    void cleanup() { m_host.reset(); }

    void pushBackAndReplace()
    {
        m_nav->offAllNamed(QStringLiteral("/a"));
        m_nav->toNamed(QStringLiteral("/b"), 42);
        QCOMPARE(m_nav->routeStack(), (QStringList{"/a", "/b"}));
        QCOMPARE(m_nav->currentPage()->property("arg").toInt(), 42);
        QVERIFY(m_nav->currentPage()->isVisible());

        // A QPointer turns null when its widget is deleted, so the check below never touches a
        // dead page.
        QPointer<QWidget> b = m_nav->currentPage();
        m_nav->back();
        QCOMPARE(m_nav->routeStack(), QStringList{"/a"});
        QTRY_VERIFY(b.isNull()); // the popped page is destroyed

        // Back on the only route does nothing.
        m_nav->back();
        QCOMPARE(m_nav->routeStack(), QStringList{"/a"});

        // The stack is now "/a", "/b", "/a": a route may be on it twice. offAllNamed() then clears
        // all three and leaves only the new "/b".
        m_nav->toNamed(QStringLiteral("/b"));
        m_nav->toNamed(QStringLiteral("/a"));
        m_nav->offAllNamed(QStringLiteral("/b"));
        QCOMPARE(m_nav->routeStack(), QStringList{"/b"});
    }

    void theComingPageIsDrawnLaidOut()
    {
        // Replacing, pushing and going back: the page that comes is laid out for good before
        // it is first drawn, never drawn half laid out. (That it is drawn once, and not again
        // when the page that goes is deleted, is counted by tarvo-bench-paints: how many
        // frames a machine draws depends on its load.)
        m_nav->setRoutes({nestedRoute(QStringLiteral("/x")), nestedRoute(QStringLiteral("/y"))});
        // Opened before the spy is installed, so the paints of this first page are not recorded.
        m_nav->offAllNamed(QStringLiteral("/x"));
        PaintSpy spy;
        qApp->installEventFilter(&spy);
        // The test macros return from the function on failure, and the guard takes the filter off
        // then too. It is declared after the spy, so it runs before the spy is destroyed.
        const auto removeSpy = qScopeGuard([&spy] { qApp->removeEventFilter(&spy); });
        // The steps build on each other: the stack is "/y" after the first, "/y", "/x" after the
        // second, and "/y" again after going back.
        const QList<std::pair<QString, std::function<void()>>> steps{
            {QStringLiteral("/y"), [this] { m_nav->offAllNamed(QStringLiteral("/y")); }},
            {QStringLiteral("/x"), [this] { m_nav->toNamed(QStringLiteral("/x")); }},
            {QStringLiteral("/y"), [this] { m_nav->back(); }},
        };
        for (const auto &[coming, step] : steps) {
            // Name and list are set before the step runs, so that not even the first paint is
            // missed.
            spy.name = coming;
            spy.drawn.clear();
            step();
            QTRY_VERIFY(!spy.drawn.isEmpty());
            // Whatever layout was still to run has run: the page is where it stays.
            QVERIFY(turnEventLoop());
            const QList<QRect> stays = places(m_nav->currentPage());
            QVERIFY(!stays.isEmpty());
            // Each recorded paint must match the final place, not just the last one.
            for (const QList<QRect> &at : std::as_const(spy.drawn))
                QCOMPARE(at, stays);
        }
    }

    void unknownNameOpensFirstRoute()
    {
        m_nav->offAllNamed(QStringLiteral("/does-not-exist"));
        // The navigator reports the route it really opened, not the name it was asked for.
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/first"));
        QCOMPARE(m_nav->currentPage()->objectName(), QStringLiteral("/first"));
    }

    void bindingMakesFreshControllerPerVisit()
    {
        m_nav->offAllNamed(QStringLiteral("/first"));
        QPointer<QObject> firstVisit = m_nav->currentPage()->property("probe").value<QObject *>();
        QVERIFY(firstVisit);
        m_nav->offAllNamed(QStringLiteral("/a"));
        QTRY_VERIFY(firstVisit.isNull()); // discarded with its route
        m_nav->offAllNamed(QStringLiteral("/first"));
        // Only checks that there is a Probe. Comparing addresses would prove nothing, as a new
        // object may be given the memory of the deleted one.
        QVERIFY(m_nav->currentPage()->property("probe").value<QObject *>() != nullptr);
    }

    void backClosesTopDialogBeforeRoute()
    {
        m_nav->offAllNamed(QStringLiteral("/a"));
        m_nav->toNamed(QStringLiteral("/b"));
        auto *d1 = m_nav->openDialog(card(200, 100), {});
        // Watches the lower dialog, which must stay silent while the one above it closes.
        QSignalSpy closed1(d1, &DialogOverlay::closed);
        m_nav->openDialog(card(200, 100), {});
        QCOMPARE(m_nav->dialogCount(), 2);
        m_nav->back();
        QCOMPARE(m_nav->dialogCount(), 1);
        QCOMPARE(closed1.count(), 0);
        m_nav->back();
        QCOMPARE(m_nav->dialogCount(), 0);
        QCOMPARE(closed1.count(), 1);
        // Both calls to back() were used up by the dialogs, so the routes are as before; only the
        // third one takes "/b" away.
        QCOMPARE(m_nav->routeStack(), (QStringList{"/a", "/b"}));
        m_nav->back();
        QCOMPARE(m_nav->routeStack(), QStringList{"/a"});

        // A dialog over the only route is still closed by back().
        m_nav->openDialog(card(10, 10), {});
        m_nav->back();
        QCOMPARE(m_nav->dialogCount(), 0);
    }

    void overlayFlagAndReplaceRemovesDialogs()
    {
        m_nav->offAllNamed(QStringLiteral("/a"));
        m_nav->openDialog(card(100, 100), {});
        // With default options a dialog does not count as an overlay; only navigationOverlay
        // raises the flag.
        QVERIFY(!m_nav->isOverlayOpen());
        auto *loading =
            m_nav->openDialog(card(100, 100), DialogOptions{.dismissible = false, .navigationOverlay = true});
        QSignalSpy closed(loading, &DialogOverlay::closed);
        QVERIFY(m_nav->isOverlayOpen());
        m_nav->offAllNamed(QStringLiteral("/b"));
        QCOMPARE(m_nav->dialogCount(), 0);
        QVERIFY(!m_nav->isOverlayOpen());
        // A dialog removed by a change of route still emits closed, and does so exactly once.
        QCOMPARE(closed.count(), 1);
    }

    void scrimClickAndEscRespectDismissible()
    {
        m_nav->offAllNamed(QStringLiteral("/a"));
        auto *fixed = m_nav->openDialog(card(200, 100), DialogOptions{.dismissible = false});
        // Neither the click beside the card nor Esc may close it, so one count after both is
        // enough.
        QTest::mouseClick(fixed, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(fixed, Qt::Key_Escape);
        QCOMPARE(m_nav->dialogCount(), 1);

        auto *loose = m_nav->openDialog(card(200, 100), DialogOptions{.dismissible = true});
        // A click on the card itself does not close it.
        QTest::mouseClick(loose, Qt::LeftButton, {}, loose->card()->geometry().center());
        QCOMPARE(m_nav->dialogCount(), 2);
        // The point is near the corner, well outside the card: 200 by 100 centred in 800 by 600
        // begins at about (300, 250).
        QTest::mouseClick(loose, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_nav->dialogCount(), 1);
        // The click closed only the upper dialog and did not go through to the fixed one.
        QCOMPARE(m_nav->topDialog(), fixed);

        auto *esc = m_nav->openDialog(card(200, 100), DialogOptions{.dismissible = true});
        QTest::keyClick(esc, Qt::Key_Escape);
        QCOMPARE(m_nav->dialogCount(), 1);
    }

    void dialogCoversHostAndFollowsResize()
    {
        m_nav->offAllNamed(QStringLiteral("/a"));
        auto *d = m_nav->openDialog(card(300, 200), {});
        QCOMPARE(d->geometry(), m_host->rect());
        m_host->resize(1000, 700);
        // The new size reaches the dialog through events, hence the wait.
        QTRY_COMPARE(d->geometry(), m_host->rect());
        // Both centres round alike: a width of 1000 gives (0 + 999) / 2 = 499, and a card 300 wide
        // from 350 to 649 gives 499 too.
        QCOMPARE(d->card()->geometry().center(), d->rect().center());
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_Navigation.moc"
