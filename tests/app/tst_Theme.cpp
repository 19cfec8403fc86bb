/*
 * Checks the values the theme gives to the screens: the shades made from the primary colour, the
 * text styles and the window measurements. The swatch test is driven by a table, one row per
 * shade, while the other two build what they need in place. All theme values are read through
 * MyThemes::of().
 */
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/theme/Swatch.h"

#include <QTest>
#include <QWidget>

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void primarySwatch_data()
    {
        QTest::addColumn<int>("shade");
        QTest::addColumn<QColor>("expected");
        // Shades below 500 mix the base colour (0, 0, 102) with white, and those above darken it.
        // Shade 50 goes nine tenths of the way: 255 * 0.9 = 229.5 gives 230, and 102 + 153 * 0.9 =
        // 239.7 gives 240. Shade 600 keeps nine tenths: 102 * 0.9 = 91.8 gives 92.
        QTest::newRow("50") << 50 << QColor(230, 230, 240);
        QTest::newRow("100") << 100 << QColor(204, 204, 224);
        QTest::newRow("200") << 200 << QColor(153, 153, 194);
        QTest::newRow("300") << 300 << QColor(102, 102, 163);
        QTest::newRow("400") << 400 << QColor(51, 51, 133);
        QTest::newRow("500") << 500 << QColor(0, 0, 102);
        QTest::newRow("600") << 600 << QColor(0, 0, 92);
        QTest::newRow("700") << 700 << QColor(0, 0, 82);
        QTest::newRow("800") << 800 << QColor(0, 0, 71);
        QTest::newRow("900") << 900 << QColor(0, 0, 61);
    }
    void primarySwatch()
    {
        QFETCH(int, shade);
        QFETCH(QColor, expected);
        const auto swatch = Swatch::generate(MyThemes::of().primaryColor());
        QCOMPARE(swatch.size(), 10);
        QCOMPARE(swatch.value(shade), expected);
        QCOMPARE(swatch.value(shade).alpha(), 255);
    }

    void stylesShareFamilyAndColour()
    {
        const auto &t = MyThemes::of();
        const QList<TextStyle> styles{t.title1(), t.title2(), t.title3(), t.subtitle1(), t.subtitle2(), t.bodyText1()};
        // Size and weight for the style at the same index above, so the two lists must keep the
        // same order and length.
        const QList<QPair<double, int>> sizes{{24, 600}, {22, 600}, {20, 600}, {18, 500}, {16, 500}, {14, 400}};
        for (int i = 0; i < styles.size(); ++i) {
            QCOMPARE(styles[i].family, QStringLiteral("Poppins-Regular"));
            QCOMPARE(styles[i].color, QColor::fromRgba(0xFF101213));
            QCOMPARE(styles[i].size, sizes[i].first);
            QCOMPARE(styles[i].weight, sizes[i].second);
        }
        QCOMPARE(t.title1(), MyThemes::of().typography().title1());
        QCOMPARE(t.subtitle1().withWeight(400).weight, 400);
        QCOMPARE(t.subtitle1().size, 18.0); // a variant leaves the original alone
    }

    void screenMetricsFollowTheWindow()
    {
        QWidget window;
        // The child is never given a size, so 900x640 can only come from the window that holds it.
        auto *child = new QWidget(&window);
        window.resize(900, 640);
        QCOMPARE(ScreenSize::getDeviceWidth(child), 900.0);
        QCOMPARE(ScreenSize::getDeviceHeight(child), 640.0);
        QCOMPARE(ScreenSize::getDeviceStatucBarHeight(child), 0.0);
        window.resize(1280, 800);
        QCOMPARE(ScreenSize::getDeviceWidth(child), 1280.0);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_Theme.moc"
