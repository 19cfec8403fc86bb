/*
 * Checks the size and lines ShrinkLabel settles on for a given box, and when DotsLoading runs its
 * animation. The label tests set text, limits and box first, then read back the fitted size, the
 * lines and the elided state. The data-driven one measures its text with the style's own font, so
 * the boxes follow the fonts registered in initTestCase instead of fixed widths.
 */
#include "ui/widgets/DotsLoading.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QFontMetricsF>
#include <QTest>

class TestShrinkLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerApplicationFonts(); }

    void keepsStyleSizeWhenTextFits()
    {
        ShrinkLabel label(QStringLiteral("Ok"), MyThemes::of().subtitle1());
        label.resize(200, 40);
        QCOMPARE(label.fittedPixelSize(), 18);
        QVERIFY(!label.isElided());
        QCOMPARE(label.displayedLines(), QStringList{QStringLiteral("Ok")});
    }

    void shrinksInPixelStepsThenElides_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("elided");
        // Box just as wide as the text at 15 px: three steps down, no ellipsis.
        QTest::newRow("shrinks") << 0 << false;
        // Narrower than the text at the minimum size: minimum size and an ellipsis.
        QTest::newRow("elides") << -1 << true;
    }

    void shrinksInPixelStepsThenElides()
    {
        QFETCH(int, extra);
        QFETCH(bool, elided);
        const QString text = QStringLiteral("Pagamentos aprovados hoje");
        ShrinkLabel label(text, MyThemes::of().subtitle1());
        label.setMinimumFontSize(10);
        if (!elided) {
            QFont f = MyThemes::of().subtitle1().font();
            f.setPixelSize(15);
            // The advance can be fractional and the box is whole, so it is rounded up with one
            // spare pixel: 15 px fits, while 16 px widens all 25 characters and does not.
            label.resize(int(std::ceil(QFontMetricsF(f).horizontalAdvance(text))) + 1, 40);
            QCOMPARE(label.fittedPixelSize(), 15);
            QCOMPARE(label.displayedLines(), QStringList{text});
        } else {
            QFont f = MyThemes::of().subtitle1().font();
            f.setPixelSize(10);
            // With extra at -1 the box is at least 21 px narrower than the text at the 10 px
            // minimum, so shrinking alone cannot make it fit.
            label.resize(int(QFontMetricsF(f).horizontalAdvance(text)) + extra - 20, 40);
            QCOMPARE(label.fittedPixelSize(), 10);
            QVERIFY(label.displayedLines().size() == 1);
            QVERIFY(label.displayedLines().first().endsWith(QChar(0x2026)));
        }
        QCOMPARE(label.isElided(), elided);
    }

    void lineBreakGivesTwoLines()
    {
        ShrinkLabel label(QStringLiteral("Novo\npagamento"), MyThemes::of().subtitle1());
        label.setMaxLines(2);
        label.setAlignment(Qt::AlignCenter);
        // Roomy enough at 18 px that the two lines come from the newline, not from wrapping.
        label.resize(300, 140);
        QCOMPARE(label.displayedLines(), (QStringList{QStringLiteral("Novo"), QStringLiteral("pagamento")}));
        QCOMPARE(label.fittedPixelSize(), 18);
        QVERIFY(!label.isElided());
    }

    void dotsAnimateOnlyWhileVisible()
    {
        QWidget host;
        auto *dots = new DotsLoading(Qt::blue, 60, &host);
        QCOMPARE(dots->size(), QSize(60, 60));
        // A child of a host not yet shown is not visible, so nothing may run yet.
        QVERIFY(!dots->isAnimating());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(dots->isAnimating());
        dots->hide();
        QVERIFY(!dots->isAnimating());
    }
};

QTEST_MAIN(TestShrinkLabel)
#include "tst_ShrinkLabel.moc"
