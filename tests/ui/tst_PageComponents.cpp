/*
 * Checks the parts a page is built from by their pixels, geometry and effect on the route stack.
 * The shadow tests grab a plain white window and compare colours along its edges, and the gradient
 * is rendered straight into an image. The other tests put a page into a GuiHost, show it, and then
 * click, resize or read the laid-out widgets. Where layout or animation may lag behind the change,
 * they use the QTRY macros to wait.
 */
#include "GuiHost.h"

#include "ui/page/BottomBar.h"
#include "ui/page/PageAppBar.h"
#include "ui/page/PageBaseStructure.h"
#include "ui/paint/ElevationShadow.h"
#include "ui/paint/GradientContainer.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/CustomTab.h"
#include "ui/widgets/CustomTabBar.h"
#include "ui/widgets/EmptyList.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A white window with one raised white surface on it, as grabbed.
QImage shadowed(const QRect &surface)
{
    QWidget parent;
    parent.resize(420, 320);
    // White on white: any pixel outside the surface that is darker than white can only come from
    // the shadow.
    QPalette white = parent.palette();
    white.setColor(QPalette::Window, Qt::white);
    parent.setPalette(white);
    parent.setAutoFillBackground(true);
    // The card belongs to the parent on the stack and goes with it; only the grabbed image leaves
    // the function.
    auto *card = new QWidget(&parent);
    card->setGeometry(surface);
    card->setAutoFillBackground(true);
    auto *shadow = new ElevationShadow(card);
    shadow->setShape(BorderRadius::all(12));
    shadow->setElevation(8);
    parent.show();
    // A window that never appears gives a null image, which callers must rule out before they read
    // pixels.
    if (!QTest::qWaitForWindowExposed(&parent))
        return {};
    // The grab is in device pixels, so callers scale their logical coordinates by its device pixel
    // ratio.
    return parent.grab().toImage();
}
} // namespace

class TestPageComponents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerApplicationFonts(); }

    void shadowIsEvenAlongLongEdges_data()
    {
        QTest::addColumn<QRect>("surface");
        // Cut in nine, and cut along its length only (as wide as a field, as tall as a list).
        QTest::newRow("card") << QRect(60, 50, 300, 200);
        // Only 30 pixels high, so the vertical run below is skipped and just the lower edge is
        // followed; the tall bar is the reverse.
        QTest::newRow("wide bar") << QRect(60, 130, 300, 30);
        QTest::newRow("tall bar") << QRect(190, 50, 30, 200);
        // Where the parts meet between device pixels at a fractional scale (1.25).
        QTest::newRow("card at odd pixels") << QRect(1, 51, 333, 201);
    }

    void shadowIsEvenAlongLongEdges()
    {
        // A long shadow is a small one cut in parts and stretched: along each straight edge it
        // is the same everywhere, with no seam where the parts meet, and it fades out.
        QFETCH(QRect, surface);
        const QImage image = shadowed(surface);
        QVERIFY(!image.isNull());
        const qreal dpr = image.devicePixelRatio();
        // Takes logical coordinates and truncates to a device pixel: at a scale of 1.25, x = 31
        // becomes 38.75 and reads column 38.
        const auto at = [&](double x, double y) { return image.pixelColor(QPoint(int(x * dpr), int(y * dpr))); };
        // Two levels per channel are allowed for rounding in the blending; a visible seam would
        // differ by more.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
                   std::abs(a.blue() - b.blue()) <= 2;
        };
        // Edges 30 pixels from the corners on; a short side has no straight run to check.
        const double below = surface.bottom() + 4;
        const double right = surface.right() + 4;
        const QColor under = at(surface.left() + 30, below);
        const QColor beside = at(right, surface.top() + 30);
        // With 30 pixels left out at both ends, a side of 60 or less has nothing between. The
        // card's run goes from x = 90 to 329, in half steps so that a scale of up to 2 skips no
        // device pixel.
        if (surface.width() > 60) {
            QVERIFY2(under.lightness() < 250, "no shadow under the surface");
            for (double x = surface.left() + 30; x <= surface.right() - 30; x += 0.5)
                QVERIFY2(near(at(x, below), under), qPrintable(QStringLiteral("under it at x = %1").arg(x)));
        }
        if (surface.height() > 60) {
            // Looser than the limit of 250 under the surface: beside it, any darkening at all is
            // enough.
            QVERIFY2(beside.lightness() < 255, "no shadow beside the surface");
            for (double y = surface.top() + 30; y <= surface.bottom() - 30; y += 0.5)
                QVERIFY2(near(at(right, y), beside), qPrintable(QStringLiteral("beside it at y = %1").arg(y)));
        }
        // Across a short side the shadow is whole: it darkens next to the surface and fades.
        const QPoint middle = surface.center();
        QVERIFY2(at(middle.x(), below).lightness() < 252, "no shadow under the middle");
        QVERIFY2(at(right, middle.y()).lightness() < 255, "no shadow beside the middle");
        // Ten pixels further out the shadow may be equally dark or lighter, but not darker.
        QVERIFY(at(middle.x(), below).lightness() <= at(middle.x(), below + 10).lightness());
        // Sixty pixels below the surface the shadow must have ended completely. This row must stay
        // inside the window, 320 high: for the card at odd pixels it is 251 + 60 = 311.
        QCOMPARE(at(middle.x(), surface.bottom() + 60), QColor(Qt::white));
        QCOMPARE(at(415, 315), QColor(Qt::white));
    }

    void barCastsACardsShadowAlongItsLength()
    {
        // Under the middle of a bar as tall as a field the shadow is what a card casts under its
        // bottom edge (the blur does not reach the bar's top edge): the bar's own blur, not a
        // card's picture squeezed to the bar's height.
        const QImage card = shadowed(QRect(60, 50, 300, 200));
        // Same left edge and width as the card, so the height is the only difference that can
        // change the shadow. The lower edges lie at 50 + 200 = 250 and 150 + 30 = 180, the bases
        // used in the loop.
        const QImage bar = shadowed(QRect(60, 150, 300, 30));
        QVERIFY(!card.isNull() && !bar.isNull());
        const qreal dpr = card.devicePixelRatio();
        for (int below : {2, 6, 12, 20}) {
            const QColor underCard = card.pixelColor(QPoint(int(210 * dpr), int((250 + below) * dpr)));
            const QColor underBar = bar.pixelColor(QPoint(int(210 * dpr), int((180 + below) * dpr)));
            // Four levels of lightness are tolerated, as the two shadows need only look alike, not
            // match exactly.
            QVERIFY2(std::abs(underBar.lightness() - underCard.lightness()) <= 4,
                     qPrintable(QStringLiteral("%1 px below: bar %2, card %3")
                                    .arg(below)
                                    .arg(underBar.lightness())
                                    .arg(underCard.lightness())));
        }
    }

    void backArrowOnTheOnlyRouteDoesNothing()
    {
        GuiHost host;
        // No onBack is given, so the arrow falls back to its own behaviour, the one under test
        // here.
        auto *page = new PageBaseStructure({.title = QStringLiteral("Pagamento"), .body = new QWidget});
        host.setPage(page);
        QVERIFY(host.show());
        const QStringList before = host.navigator()->routeStack();
        auto *arrow = page->findChild<IconButton *>(QStringLiteral("backButton"));
        QVERIFY(arrow);
        QTest::mouseClick(arrow, Qt::LeftButton);
        // Lets a queued navigation take place first; otherwise the unchanged stack could just mean
        // it had not happened yet.
        QCoreApplication::processEvents();
        QCOMPARE(host.navigator()->routeStack(), before);
        QCOMPARE(host.navigator()->currentPage(), page);
    }

    void backArrowClosesAPushedRoute()
    {
        GuiHost host;
        // A first page underneath gives the arrow something to return to, unlike the previous
        // test.
        host.setPage(new QWidget);
        auto *page = new PageBaseStructure({.title = QStringLiteral("Pagamento"), .body = new QWidget});
        host.pushPage(page);
        QVERIFY(host.show());
        QCOMPARE(host.navigator()->routeStack().size(), 2);
        QTest::mouseClick(page->findChild<IconButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QCOMPARE(host.navigator()->routeStack().size(), 1);
    }

    void onBackReplacesGoingBack()
    {
        GuiHost host;
        host.setPage(new QWidget);
        int calls = 0;
        auto *page = new PageBaseStructure(
            {.title = QStringLiteral("Novo"), .body = new QWidget, .onBack = [&calls] { ++calls; }});
        host.pushPage(page);
        QVERIFY(host.show());
        QTest::mouseClick(page->findChild<IconButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QCOMPARE(calls, 1);
        // Still two routes: the callback takes the place of closing the page and does not run in
        // addition to it.
        QCOMPARE(host.navigator()->routeStack().size(), 2);
    }

    void headerLayout()
    {
        GuiHost host(QSize(400, 600));
        auto *page = new PageBaseStructure(
            {.title = QStringLiteral("Histórico de pagamentos aprovados e pendentes do ponto de venda"),
             .body = new QWidget,
             .showBack = false});
        host.setPage(page);
        QVERIFY(host.show());
        PageAppBar *bar = page->appBar();
        QCOMPARE(bar->height(), 50); // no top inset on a desktop window
        // With showBack off the button is not created at all, rather than created and hidden.
        QVERIFY(!page->findChild<IconButton *>(QStringLiteral("backButton")));
        ShrinkLabel *title = bar->titleLabel();
        QCOMPARE(title->textStyle().color, MyThemes::of().primaryBackground());
        // The style keeps its nominal size; shrinking to fit shows only in fittedPixelSize().
        QCOMPARE(title->textStyle().size, 22.0);
        // Too long for 400 px even at 12 px: the smallest size, then an ellipsis.
        QCOMPARE(title->fittedPixelSize(), 12);
        QVERIFY(title->isElided());
        // The body starts 5 pixels below the 50 pixel header and is inset by 10 at the left.
        QCOMPARE(page->body()->geometry().top(), 50 + 5);
        QCOMPARE(page->body()->geometry().left(), 10);
    }

    void floatingButtonSitsOverTheLowerRight()
    {
        GuiHost host(QSize(800, 600));
        auto *fab = new ButtonBase({.text = QStringLiteral("Filtros"), .onPressed = [] {}, .width = 120});
        auto *page =
            new PageBaseStructure({.title = QStringLiteral("Histórico"), .body = new QWidget, .floatingButton = fab});
        host.setPage(page);
        QVERIFY(host.show());
        // The page takes the button over as its direct child, so the geometry below is in page
        // coordinates.
        QCOMPARE(fab->parentWidget(), page);
        // QRect::right() is the last column inside, hence the extra 1: in a page 800 wide the last
        // column is 799, and the margin is counted from there. The same applies to bottom().
        QCOMPARE(fab->geometry().right(), 800 - 1 - PageBaseStructure::floatingMargin);
        QCOMPARE(fab->geometry().bottom(), 600 - 1 - PageBaseStructure::floatingMargin);
        host.resize(QSize(1000, 700));
        QTRY_COMPARE(fab->geometry().bottom(), 700 - 1 - PageBaseStructure::floatingMargin);
    }

    void tapOnThePageRemovesFocus()
    {
        GuiHost host;
        auto *body = new QWidget;
        auto *edit = new QLineEdit(body);
        edit->setGeometry(10, 10, 200, 30);
        auto *page = new PageBaseStructure({.title = QStringLiteral("Novo"), .body = body});
        host.setPage(page);
        QVERIFY(host.show());
        // A widget only has keyboard focus while its window is active, so the window is activated
        // before the field is focused.
        host.window()->activateWindow();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The click lands in empty space of the body: the field covers x from 10 to 209 and y from
        // 10 to 39.
        QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(300, 200));
        QVERIFY(!edit->hasFocus());
    }

    void footerReadsTheYearAtLayout()
    {
        GuiHost host(QSize(1000, 500));
        host.user().appVersion = QStringLiteral("1.2.3");
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        auto *footer = new BottomBar;
        layout->addWidget(footer);
        QDateTime now(QDate(2030, 12, 31), QTime(23, 59));
        // The clock reads the local variable by reference, so changing it later moves the footer's
        // time without setting a new clock.
        footer->setClock([&now] { return now; });
        host.setPage(page);
        QVERIFY(host.show());

        QCOMPARE(footer->height(), 14); // 2.8 % of 500
        QCOMPARE(footer->versionLabel()->text(), QStringLiteral("Versão 1.2.3 - 2030"));
        QCOMPARE(footer->creditLabel()->text(), BottomBar::creditText);

        // From 23:59 on 31 December, 120 seconds lead to 00:01 on 1 January 2031, which changes
        // the year.
        now = now.addSecs(120);
        // The footer is not told about the new time; a requested repaint must be enough for it to
        // read the clock again.
        footer->update();
        QTRY_COMPARE(footer->versionLabel()->text(), QStringLiteral("Versão 1.2.3 - 2031"));

        host.resize(QSize(1000, 1000));
        // The height follows the window: 2.8 % of 1000 is 28.
        QTRY_COMPARE(footer->height(), 28);
    }

    void emptyListFollowsTheWindow()
    {
        GuiHost host(QSize(800, 600));
        auto *empty = new EmptyList(QStringLiteral("Nenhum pagamento\nencontrado!"), MaterialIcons::moneyOff);
        host.setPage(empty);
        QVERIFY(host.show());
        QCOMPARE(empty->iconLabel()->pixelSize(), 78); // 13 % of 600
        QCOMPARE(empty->iconLabel()->color(), MyThemes::of().primaryColor());
        // The line break in the message must be kept as the only break, giving exactly two lines
        // at this width.
        QCOMPARE(empty->messageLabel()->displayedLines(),
                 (QStringList{QStringLiteral("Nenhum pagamento"), QStringLiteral("encontrado!")}));
        QCOMPARE(empty->messageLabel()->textStyle().weight, 400);
        QCOMPARE(empty->messageLabel()->textStyle().size, 24.0);
        host.resize(QSize(800, 1000));
        // 13 % of the new height of 1000, so the icon is sized again on a resize and not just when
        // first shown.
        QTRY_COMPARE(empty->iconLabel()->pixelSize(), 130);
    }

    void tabBarSelects()
    {
        GuiHost host;
        auto *bar = new CustomTabBar;
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(bar);
        layout->addStretch(1);
        host.setPage(page);
        QVERIFY(host.show());

        QCOMPARE(bar->count(), 2);
        QCOMPARE(bar->tab(0)->text(), QStringLiteral("Aprovados"));
        QCOMPARE(bar->tab(1)->text(), QStringLiteral("Pendentes"));
        QCOMPARE(bar->currentIndex(), 0);
        // Attached after the initial selection has been checked, so it counts only changes made
        // from here on.
        QSignalSpy changed(bar, &CustomTabBar::currentChanged);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(bar->currentIndex(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 1);
        // Waited for, since the indicator may still be travelling when the index has already
        // changed.
        QTRY_COMPARE(bar->indicatorRect().left(), double(bar->tabRect(1).left()));
        // Following the screen's selection.
        bar->setCurrentIndex(0);
        QCOMPARE(bar->currentIndex(), 0);
        // One signal from the click and one from this call: a selection made in code is announced
        // as well.
        QCOMPARE(changed.size(), 2);
    }

    void gradientRunsFromBottomLeftToTopRight()
    {
        GradientContainer box(200, 100, BorderRadius{0, 0, 10, 10});
        QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        box.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Both points sit slightly inside the box, the lower one clear of the rounded corner, so
        // the colours are near the ends of the gradient but not exactly on them.
        const QColor bottomLeft = image.pixelColor(12, 88);
        const QColor topRight = image.pixelColor(190, 1);
        // The tolerance covers that distance: red has to be between 28 and 66 around 0x2F (47),
        // green between 171 and 209 around 0xBE (190).
        QVERIFY(qAbs(bottomLeft.red() - 0x2F) < 20 && qAbs(bottomLeft.green() - 0xBE) < 20);
        QVERIFY(qAbs(topRight.red() - 0x31) < 20 && qAbs(topRight.blue() - 0x6C) < 20);
        // The rounded bottom corners are left unpainted.
        QVERIFY(image.pixelColor(0, 99).alpha() < 128);
        // The top corners have radius 0, so even the very first pixel is fully painted.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 255);
    }
};

QTEST_MAIN(TestPageComponents)
#include "tst_PageComponents.moc"
