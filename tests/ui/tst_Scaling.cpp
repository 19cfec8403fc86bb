// Pictures and glyphs drawn at the screen's own resolution, whatever the scale factor (CTest
// runs this at 1, 1.25, 1.5 and 2 through QT_SCALE_FACTOR): nothing is drawn at one scale
// and then stretched, and thin strokes keep their weight.
#include "ui/paint/BundledImage.h"
#include "ui/paint/FittedImage.h"
#include "ui/theme/AppFonts.h"
#include "ui/window/WindowsBar.h"

#include "GuiHost.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 128 && qAlpha(pixel) > 128;
}

// The largest difference of any channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}
} // namespace

class TestScaling : public QObject {
    Q_OBJECT
    std::unique_ptr<GuiHost> m_host;
    WindowsBar *m_bar = nullptr;

    qreal scale() const { return m_host->window()->devicePixelRatioF(); }

private Q_SLOTS:
    void initTestCase() { registerApplicationFonts(); }

    void init()
    {
        m_host = std::make_unique<GuiHost>(QSize(800, 600));
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        m_bar = new WindowsBar(page);
        column->addWidget(m_bar);
        column->addStretch(1);
        m_host->setPage(page);
        QVERIFY(m_host->show());
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(scale(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    void cleanup() { m_host.reset(); }

    void captionGlyphsKeepTheirWeight_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("minimise") << QStringLiteral("windowsBarMinimize");
        QTest::newRow("maximise") << QStringLiteral("windowsBarMaximize");
    }

    // Strokes one logical pixel thick: whole device pixels, fully inked (not a grey hairline
    // of one device pixel at 2x), on a 10 px box.
    void captionGlyphsKeepTheirWeight()
    {
        QFETCH(QString, button);
        auto *caption = m_bar->findChild<CaptionButton *>(button);
        QVERIFY(caption);
        const QImage image = caption->grab().toImage();
        QCOMPARE(image.size(), (QSizeF(caption->size()) * scale()).toSize());

        const int stroke = std::max(1, qRound(scale()));
        const int box = 2 * qRound(5 * scale());
        // Down the middle column: the minimise bar, or the square's top and bottom edges.
        QList<int> inkRows;
        for (int row = 0; row < image.height(); ++row)
            if (isInk(image.pixel(image.width() / 2, row)))
                inkRows << row;
        const int runs = button == QLatin1String("windowsBarMinimize") ? 1 : 2;
        QCOMPARE(inkRows.size(), runs * stroke);
        if (runs == 2)
            QCOMPARE(inkRows.last() - inkRows.first() + 1, box);
        // Across the middle row of the square, or along the bar: the glyph is the box wide.
        const int row = runs == 1 ? inkRows.first() : (inkRows.first() + inkRows.last()) / 2;
        QList<int> inkColumns;
        for (int col = 0; col < image.width(); ++col)
            if (isInk(image.pixel(col, row)))
                inkColumns << col;
        if (runs == 1) {
            QCOMPARE(inkColumns.size(), box);
        } else {
            QCOMPARE(inkColumns.size(), 2 * stroke);
            QCOMPARE(inkColumns.last() - inkColumns.first() + 1, box);
        }
    }

    // The application icon in the title bar is the picture scaled once, with an averaging
    // filter, straight to the device pixels it covers.
    void picturesReadAheadAreThePicturesReadNow()
    {
        // A picture read on a worker is handed over once, with the pixels a read now gives;
        // asking again reads it again, and a picture that is not there is no picture.
        const QString logo = QStringLiteral(":/assets/images/white_logo.png");
        const QString missing = QStringLiteral(":/assets/images/not-there.png");
        const QImage expected = readBundledPng(logo).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!expected.isNull());
        preloadBundledPngs({logo, missing});
        for (int ask = 0; ask < 2; ++ask) {
            const QImage drawn = bundledPixmap(logo).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(drawn.size(), expected.size());
            QVERIFY2(drawn == expected, qPrintable(QStringLiteral("ask %1").arg(ask)));
        }
        QVERIFY(bundledPixmap(missing).isNull());
    }

    void titleBarIconIsDrawnAtDeviceResolution()
    {
        auto *icon = m_bar->findChild<FittedImage *>(QStringLiteral("windowsBarIcon"));
        QVERIFY(icon);
        QCOMPARE(icon->height(), 14);
        const QRect drawn = icon->imageRect();
        const QSizeF exact = QSizeF(drawn.size()) * scale();
        const QSize device = exact.toSize();
        if (!qFuzzyCompare(exact.width(), qreal(device.width())) ||
            !qFuzzyCompare(exact.height(), qreal(device.height())))
            QSKIP("the icon's box covers a fraction of a device pixel at this scale: no drawing maps 1:1");
        const QImage shown = icon->grab(drawn).toImage();
        QCOMPARE(shown.size(), device);

        QImage reference(device, QImage::Format_ARGB32_Premultiplied);
        // What the grab paints under the picture's transparent corners.
        reference.fill(icon->palette().color(QPalette::Window));
        {
            QPainter p(&reference);
            p.drawImage(0, 0,
                        QImage(QStringLiteral(":/assets/images/icon.png"))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        QVERIFY2(largestDifference(shown, reference) <= 8, "the icon is not drawn from a picture of its device size");
    }

    // An icon made from a Material glyph is drawn for the size and scale it is shown at, the
    // same as the glyph drawn straight at that size.
    void glyphIconsAreDrawnAtTheRequestedSize()
    {
        const QIcon icon = MaterialIcons::icon(MaterialIcons::arrowBack, 24, Qt::black);
        const QPixmap shown = icon.pixmap(QSize(24, 24), scale());
        const int device = qRound(24 * scale());
        QCOMPARE(shown.size(), QSize(device, device));
        QCOMPARE(shown.devicePixelRatio(), scale());

        QImage reference(QSize(device, device), QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::transparent);
        {
            QPainter p(&reference);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(MaterialIcons::font(device));
            p.setPen(Qt::black);
            p.drawText(reference.rect(), Qt::AlignCenter, MaterialIcons::text(MaterialIcons::arrowBack));
        }
        QCOMPARE(largestDifference(shown.toImage(), reference), 0);
    }

    // The glyphs come from the bundled icon font even where the system has a font of the same
    // name (this machine's build dependency installs one, compressed); and renaming a font
    // leaves data it cannot read as it is.
    void iconGlyphsUseTheBundledFont()
    {
        QVERIFY(QFontDatabase::families().contains(QString::fromLatin1(MaterialIcons::family)));
        QCOMPARE(QFontInfo(MaterialIcons::font(24)).family(), QString::fromLatin1(MaterialIcons::family));
        QVERIFY(QFontMetrics(MaterialIcons::font(24)).inFontUcs4(MaterialIcons::arrowBack));

        QFile bundled(QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf"));
        QVERIFY(bundled.open(QIODevice::ReadOnly));
        const QByteArray original = bundled.readAll();
        const QByteArray renamed = renamedFontFamily(original, u"Material Icons", u"Tarvo Icons");
        QCOMPARE(renamed.size(), original.size());
        QVERIFY(renamed != original);
        QCOMPARE(QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(renamed)),
                 QStringList{QStringLiteral("Tarvo Icons")});
        // A longer name does not fit where the old one was; cut or damaged data is left alone.
        QCOMPARE(renamedFontFamily(original, u"Material Icons", u"Material Icons, longer"), original);
        qsizetype firstRenamed = 0;
        while (renamed.at(firstRenamed) == original.at(firstRenamed))
            ++firstRenamed;
        // Cut before the table directory ends, and inside the table of names.
        for (const qsizetype cut : {qsizetype(0), qsizetype(11), qsizetype(200), firstRenamed}) {
            const QByteArray part = original.left(cut);
            QCOMPARE(renamedFontFamily(part, u"Material Icons", u"Tarvo Icons"), part);
        }
    }
};

QTEST_MAIN(TestScaling)
#include "tst_Scaling.moc"
