/*
 * Checks how a ButtonBase sizes itself, fits its text, picks its layout and shadows, and reacts to
 * a press. Tests that depend on layout put the button on a page, give the page to a GuiHost and
 * show it before measuring, while those that read values set at construction build the button on
 * its own. Each test makes its own host and buttons, so their order does not matter; the fonts
 * registered once at the start are the one thing they share.
 */
#include "DialogProbe.h"
#include "GuiHost.h"

#include "ui/paint/ElevationShadow.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// A page whose column holds `button`, so the layout decides its width as a screen would.
QWidget *column(QWidget *button)
{
    // The page starts without a parent, and adding the button to its layout makes the page the
    // button's parent, so whoever takes the page takes both.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // These margins leave 40 pixels less than the window for the button: 400 - 20 - 20 gives the
    // 360 that the narrow row of widthIsCappedAt500 expects.
    layout->setContentsMargins(20, 20, 20, 20);
    // With an alignment the layout goes by the button's own size hint instead of stretching it
    // across the column. The stretch below takes the spare height for the same reason.
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}
} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// test of the same name then runs once for each row.
class TestButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, because the label tests measure text and the result depends
    // on the fonts in use.
    void initTestCase() { registerApplicationFonts(); }

    void widthIsCappedAt500_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("expected");
        QTest::newRow("infinite in a wide window") << ButtonBase::infinity << 1280 << 500;
        QTest::newRow("infinite in a narrow window") << ButtonBase::infinity << 400 << 360;
        // The column offers 1280 - 40 = 1240 pixels, so a width of 800 would fit. The 500 can come
        // only from the button's cap, not from lack of room.
        QTest::newRow("wider than the cap") << 800.0 << 1280 << 500;
        QTest::newRow("fixed") << 230.0 << 1280 << 230;
    }

    void widthIsCappedAt500()
    {
        QFETCH(double, width);
        QFETCH(int, windowWidth);
        QFETCH(int, expected);
        GuiHost host(QSize(windowWidth, 600));
        // C++ wants designated initializers in the order the fields are declared, so a new option
        // has to be slotted in at its place.
        auto *button = new ButtonBase(
            {.text = QStringLiteral("Validar código"), .onPressed = [] {}, .width = width, .height = 45});
        host.setPage(column(button));
        QVERIFY(host.show());
        // The layout may settle only after the window is up, so the width is polled. Once it is
        // right the height can be read directly.
        QTRY_COMPARE(button->width(), expected);
        QCOMPARE(button->height(), 45);
    }

    void heightIsCappedAt150OnlyWithContent()
    {
        // Neither button is shown or put in a layout, so height() reads what construction alone
        // has set. Both ask for 200, and the icon is the only difference between them.
        auto *plain = new ButtonBase({.text = QStringLiteral("A"), .onPressed = [] {}, .width = 200, .height = 200});
        auto *withIcon = new ButtonBase({.text = QStringLiteral("A"),
                                         .onPressed = [] {},
                                         .leadingIcon = new IconLabel(MaterialIcons::check, 24, Qt::white),
                                         .width = 200,
                                         .height = 200});
        QCOMPARE(plain->height(), 200);
        QCOMPARE(withIcon->height(), 150);
        // No page or host owns these two, so the test deletes them itself.
        delete plain;
        delete withIcon;
    }

    void labelStyleAndShadows()
    {
        ButtonBase plain({.text = QStringLiteral("Ok"), .onPressed = [] {}, .width = 100});
        const TextStyle style = plain.label()->textStyle();
        QCOMPARE(style.size, 18.0);
        QCOMPARE(style.weight, 400);
        QCOMPARE(style.color, QColor(Qt::white));
        // No colour was passed in, so the options read back must already hold the theme's primary
        // colour in its place.
        QCOMPARE(plain.options().color, MyThemes::of().primaryColor());
        // The plain button sits on a surface of elevation 5 under its own elevation 2.
        QCOMPARE(plain.layoutKind(), ButtonWidget::Layout::Plain);
        QCOMPARE(plain.elevationShadow()->baseElevation(), 5.0);
        QCOMPARE(plain.elevationShadow()->elevation(), 2.0);

        // The trailing icon is what turns the layout into a Row. The surface under it then has
        // elevation 0, and the 5 given here stands alone instead of being added to a base of 5.
        ButtonBase row({.text = QStringLiteral("Ok"),
                        .onPressed = [] {},
                        .trailingIcon = new IconLabel(MaterialIcons::qrCodeScanner, 24, Qt::white),
                        .width = 230,
                        .elevation = 5});
        QCOMPARE(row.layoutKind(), ButtonWidget::Layout::Row);
        QCOMPARE(row.elevationShadow()->baseElevation(), 0.0);
        QCOMPARE(row.elevationShadow()->elevation(), 5.0);
    }

    void longLabelShrinksToTenThenElides()
    {
        GuiHost host;
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        auto *fits = new ButtonBase({.text = QStringLiteral("Gerar comprovante das transações"),
                                     .onPressed = [] {},
                                     .width = 200,
                                     .height = 40});
        // Both buttons have the same 200 by 40 box and differ only in the length of the text, so
        // the two outcomes come from the text alone.
        auto *cut = new ButtonBase({.text = QStringLiteral("Gerar comprovante de todas as transações aprovadas hoje"),
                                    .onPressed = [] {},
                                    .width = 200,
                                    .height = 40});
        layout->addWidget(fits);
        layout->addWidget(cut);
        host.setPage(page);
        QVERIFY(host.show());

        // 18 is the size of a label that has room, as labelStyleAndShadows checks. This text has
        // to end somewhere from 10 up to below 18, the exact size depending on the font, and still
        // be shown whole.
        QVERIFY(fits->label()->fittedPixelSize() < 18);
        QVERIFY(fits->label()->fittedPixelSize() >= 10);
        QVERIFY(!fits->label()->isElided());
        // Eliding comes only after shrinking has reached the floor of 10; the ellipsis checked
        // below is the single character U+2026, not three dots.
        QCOMPARE(cut->label()->fittedPixelSize(), 10);
        QVERIFY(cut->label()->isElided());
        QVERIFY(cut->label()->displayedLines().constFirst().endsWith(QChar(0x2026)));
    }

    void twoLinesWithALineBreak()
    {
        GuiHost host;
        auto *button = new ButtonBase({.text = QStringLiteral("Novo\npagamento"),
                                       .onPressed = [] {},
                                       .topContent = new IconLabel(MaterialIcons::qrCode, 56, Qt::white),
                                       .width = 220,
                                       .height = 200,
                                       .maxLines = 2});
        host.setPage(column(button));
        QVERIFY(host.show());
        // Comparing the whole list shows that the text breaks at the newline and nowhere else, and
        // that neither line was elided.
        QCOMPARE(button->label()->displayedLines(), (QStringList{QStringLiteral("Novo"), QStringLiteral("pagamento")}));
    }

    void topContentHidesTheIcons()
    {
        GuiHost host;
        // The button may either hide or delete icons it has no place for. QPointer turns null when
        // its widget is deleted, so the checks at the end hold in both cases.
        QPointer<QWidget> leading = new IconLabel(MaterialIcons::attachMoney, 24, Qt::white);
        QPointer<QWidget> trailing = new IconLabel(MaterialIcons::check, 24, Qt::white);
        auto *top = new IconLabel(MaterialIcons::qrCode, 56, Qt::white);
        auto *button = new ButtonBase({.text = QStringLiteral("Novo"),
                                       .onPressed = [] {},
                                       .trailingIcon = trailing,
                                       .leadingIcon = leading,
                                       .topContent = top,
                                       .width = 220,
                                       .height = 150});
        host.setPage(column(button));
        QVERIFY(host.show());
        QCOMPARE(button->layoutKind(), ButtonWidget::Layout::Column);
        QVERIFY(top->isVisible());
        // bottom() is the last pixel row inside the icon, so a strict comparison means the icon
        // and the label do not overlap.
        QVERIFY(top->geometry().bottom() < button->label()->geometry().top());
        QVERIFY(!leading || !leading->isVisible());
        QVERIFY(!trailing || !trailing->isVisible());
    }

    void enabledExactlyWithAnAction()
    {
        GuiHost host;
        int runs = 0;
        auto *with = new ButtonBase({.text = QStringLiteral("Com"), .onPressed = [&runs] { ++runs; }, .width = 150});
        // Leaving out onPressed is what disables a button; there is no separate flag for it here.
        // A disabled button also loses its shadow.
        auto *without = new ButtonBase({.text = QStringLiteral("Sem"), .width = 150});
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(with);
        layout->addWidget(without);
        host.setPage(page);
        QVERIFY(host.show());

        QVERIFY(with->isEnabled());
        QVERIFY(!without->isEnabled());
        QCOMPARE(without->elevationShadow()->elevation(), 0.0);
        // This click must do nothing. The count is checked after the next click, where a total of
        // 1 proves that only the enabled button ran.
        QTest::mouseClick(without, Qt::LeftButton);
        // Each press runs the action again, at once.
        QTest::mouseClick(with, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QTest::mouseClick(with, Qt::LeftButton);
        QCOMPARE(runs, 2);
    }

    void failingActionShowsTheAlert()
    {
        GuiHost host;
        auto *button = new ButtonBase(
            {.text = QStringLiteral("Falha"), .onPressed = [] { throw std::runtime_error("boom"); }, .width = 150});
        host.setPage(column(button));
        QVERIFY(host.show());
        // The exception is thrown while Qt delivers the click, and Qt does not support exceptions
        // passing through its event handling. The button has to catch it and turn it into an
        // alert.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(host.navigator()->dialogCount(), 1);
        QCOMPARE(alertTitle(*host.navigator()), QStringLiteral("Algo deu errado!"));
    }
};

// Supplies main() with an application object. The generated moc file is included after it because
// the Q_OBJECT class lives in this source file and not in a header.
QTEST_MAIN(TestButtons)
#include "tst_Buttons.moc"
