/*
 * Drives the network picture widget through its loading, loaded and fallback states against local
 * servers and checks what it draws, what it reports on stderr and how often the server is asked.
 * Plain HTTP cases share one server whose answers are set up in initTestCase; the TLS cases start
 * a sandbox server of their own and swap the process-wide server settings for their duration. The
 * picture cache is one shared instance too, so request counts are compared with an earlier value
 * or tied to a path that one test uses.
 */
#include "LocalHttpServer.h"
#include "StreamCapture.h"
#include "TestAuthorities.h"

#include "sandbox/SandboxServer.h"
#include "server/ServerSettings.h"
#include "ui/images/CustomNetworkImage.h"
#include "ui/images/NetworkImageCache.h"
#include "ui/theme/AppFonts.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QPainter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <optional>

namespace {
// Collects what the process writes to stderr while it lives.
class StderrCapture {
public:
    // Reading the text finishes the capture, so tests call it after the last output they expect.
    QString text() { return QString::fromLocal8Bit(m_capture.finish()); }

private:
    StreamCapture m_capture{stderr};
};

// A solid 40 by 40 picture encoded in memory, so the tests need no image files and know the colour
// of every pixel.
QByteArray pngOf(const QColor &color)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The widget is 100 by 100, so radii of 100 are more than its corners can hold; the load test
// expects a circle from them.
CustomNetworkImage::Params params(const QString &url)
{
    return {.imageUrl = url,
            .height = 100,
            .width = 100,
            .fallbackIcon = MaterialIcons::person,
            .topLeftRadius = 100,
            .topRightRadius = 100,
            .bottomLeftRadius = 100,
            .bottomRightRadius = 100,
            .iconColor = Qt::white,
            .progressColor = Qt::white};
}

// Only DrawChildren is passed, without the window background, so whatever the widget leaves
// unpainted stays transparent and the alpha checks can tell clipped corners from drawn ones. The
// widget does not have to be shown for this.
QImage render(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
} // namespace

class TestNetworkImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Kept in a member because the last test issues its server's certificate from this same
        // authority.
        m_systemAuthority = testauthorities::authority(QStringLiteral("Autoridade pública"));
        QVERIFY(testauthorities::useAsSystemStore(*m_systemAuthority, m_systemStore));
        registerApplicationFonts();
        QVERIFY(m_server.listen());
        // The two flags at the end tell whether the length is announced and whether the body stops
        // part-way until release() is called. So /held.png has a known total and /unsized.png does
        // not, and both pause.
        m_server.serve(QStringLiteral("/red.png"), {200, "image/png", pngOf(Qt::red), true, false});
        m_server.serve(QStringLiteral("/held.png"), {200, "image/png", pngOf(Qt::blue), true, true});
        m_server.serve(QStringLiteral("/unsized.png"), {200, "image/png", pngOf(Qt::green), false, true});
        m_server.serve(QStringLiteral("/broken.png"), {200, "image/png", "not a picture", true, false});
        // Past the picture limit, announced or not.
        NetworkImageCache::instance().setMaxImageBytes(512 * 1024);
        // A valid picture followed by padding: the 614400 bytes of zeros alone exceed the limit of
        // 524288, and the readable start means that size, not bad data, is the reason for the
        // refusal.
        const QByteArray huge = pngOf(Qt::red) + QByteArray(600 * 1024, '\0');
        m_server.serve(QStringLiteral("/huge.png"), {200, "image/png", huge, true, false});
        m_server.serve(QStringLiteral("/huge-unsized.png"), {200, "image/png", huge, false, false});
    }

    void noFetchWithoutAnHttpAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative path") << QStringLiteral("images/logo.png");
        QTest::newRow("bare host") << QStringLiteral("127.0.0.1/logo.png");
    }

    void noFetchWithoutAnHttpAddress()
    {
        QFETCH(QString, url);
        // The cache outlives the single test, so its counter is compared with the value before,
        // not with zero.
        const int before = NetworkImageCache::instance().requestCount();
        CustomNetworkImage image(params(url));
        QCOMPARE(image.state(), CustomNetworkImage::State::Fallback);
        // Gives a request that was merely queued the chance to start before the counter is read
        // again.
        QCoreApplication::processEvents();
        QCOMPARE(NetworkImageCache::instance().requestCount(), before);
        QCOMPARE(image.size(), QSize(100, 100));
        // The fallback icon is drawn, in the icon colour, in the middle.
        const QImage drawn = render(image);
        // Either of two points will do, the centre or ten pixels above it, because a glyph can
        // have a gap at one of them.
        QVERIFY(drawn.pixelColor(50, 50).alpha() > 0 || drawn.pixelColor(50, 40).alpha() > 0);
        QCOMPARE(drawn.pixelColor(2, 2).alpha(), 0);
    }

    void failedFetchShowsRingThenFallbackAndOneLine_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("line");
        QTest::newRow("closed port")
            << QStringLiteral("http://127.0.0.1:%1/logo.png").arg(LocalHttpServer::closedPort())
            << QStringLiteral("#### Connection refused\n");
        // The data functions run after initTestCase, so the server is already listening and can
        // give its address here.
        QTest::newRow("not a picture") << m_server.url(QStringLiteral("/broken.png"))
                                       << QStringLiteral("#### Invalid image data\n");
        QTest::newRow("larger than the limit")
            << m_server.url(QStringLiteral("/huge.png")) << QStringLiteral("#### Image larger than 524288 bytes\n");
        QTest::newRow("larger than the limit, no length") << m_server.url(QStringLiteral("/huge-unsized.png"))
                                                          << QStringLiteral("#### Image larger than 524288 bytes\n");
    }

    void failedFetchShowsRingThenFallbackAndOneLine()
    {
        QFETCH(QString, url);
        QFETCH(QString, line);
        // Starts before the widget exists, so that nothing written during the fetch is missed.
        StderrCapture capture;
        {
            // The inner block destroys the widget before the text is read, so output from its
            // destruction would count as well.
            CustomNetworkImage image(params(url));
            QCOMPARE(image.state(), CustomNetworkImage::State::Loading);
            QTRY_COMPARE(image.state(), CustomNetworkImage::State::Fallback);
        }
        // Compared whole, not by its beginning: a second line or a repeated message fails the
        // test.
        QCOMPARE(capture.text(), line);
        // A failed address must not stay in the cache, or later widgets would be served the
        // failure as if it were a picture.
        QVERIFY(!NetworkImageCache::instance().contains(url));
    }

    void loadsOnceThenServesFromTheCache()
    {
        const QString url = m_server.url(QStringLiteral("/red.png"));
        CustomNetworkImage first(params(url));
        QCOMPARE(first.state(), CustomNetworkImage::State::Loading);
        QTRY_COMPARE(first.state(), CustomNetworkImage::State::Loaded);

        CustomNetworkImage second(params(url));
        // Checked with no event loop run in between: a cached picture has to be there as soon as
        // the widget is constructed.
        QCOMPARE(second.state(), CustomNetworkImage::State::Loaded);
        // Holds because no other test asks for /red.png; a new test that does would change this
        // count.
        QCOMPARE(m_server.requestCount(QStringLiteral("/red.png")), 1);

        // Covered and clipped to the corner radii (a circle here).
        const QImage drawn = render(second);
        QCOMPARE(drawn.pixelColor(50, 50), QColor(Qt::red));
        // The point (3, 3) is about 66 pixels from the centre, beyond the circle's radius of 50,
        // and (96, 96) is about 65 away.
        QCOMPARE(drawn.pixelColor(3, 3).alpha(), 0);
        QCOMPARE(drawn.pixelColor(96, 96).alpha(), 0);
    }

    void ringShowsTheFractionWhenTheSizeIsKnown()
    {
        CustomNetworkImage sized(params(m_server.url(QStringLiteral("/held.png"))));
        CustomNetworkImage unsized(params(m_server.url(QStringLiteral("/unsized.png"))));
        // The download the picture without a length is waiting for (the one already on its way).
        QSignalSpy unsizedBytes(NetworkImageCache::instance().fetch(m_server.url(QStringLiteral("/unsized.png"))),
                                &NetworkImageFetch::progress);
        QTRY_VERIFY(sized.progress().has_value());
        // The server holds the body part-way, so the fraction stays put while it is checked; the
        // wide range leaves room for how the bytes are split.
        QVERIFY(*sized.progress() > 0.3 && *sized.progress() < 0.7);
        QCOMPARE(sized.state(), CustomNetworkImage::State::Loading);
        // Half-way without a known total: the ring spins instead.
        QTRY_VERIFY(!unsizedBytes.isEmpty() && unsizedBytes.last().first().toLongLong() > 0);
        QCOMPARE(unsized.state(), CustomNetworkImage::State::Loading);
        // Meaningful only after the wait above: before the first bytes arrive, a missing fraction
        // would prove nothing.
        QVERIFY(!unsized.progress().has_value());

        // Lets both held bodies finish. It has to follow the part-way checks, which rely on the
        // downloads being stalled.
        m_server.release();
        QTRY_COMPARE(sized.state(), CustomNetworkImage::State::Loaded);
        QTRY_COMPARE(unsized.state(), CustomNetworkImage::State::Loaded);
    }

    void serverAuthoritiesOnlyForTheServerHost()
    {
        // The payment server's extra authority vouches for the payment server only: the
        // same certificate (valid for 127.0.0.1 and localhost) on another host name than
        // the server's is refused.
        sandbox::SandboxServer server;
        QVERIFY(server.start());
        // The settings are global to the process, so they are put back at the end for the tests
        // that follow.
        const ServerSettings saved = ServerSettings::current();
        // The server is named by localhost and its own certificate is given as the extra
        // authority. The host name in this address is what separates the two pictures below.
        ServerSettings::setCurrent({QStringLiteral("localhost:%1").arg(server.port()), {server.certificate()}});
        // Starts at the port, so the same path can be put behind either host name and reach the
        // same server.
        const QString path = QStringLiteral(":%1/static/logo-padaria.png").arg(server.port());
        {
            StderrCapture capture;
            CustomNetworkImage own(params(QStringLiteral("https://localhost") + path));
            CustomNetworkImage other(params(QStringLiteral("https://127.0.0.1") + path));
            QTRY_COMPARE(own.state(), CustomNetworkImage::State::Loaded);
            QTRY_COMPARE(other.state(), CustomNetworkImage::State::Fallback);
            // Only the prefix is checked, since the rest is the text of a TLS error, which this
            // test does not pin down.
            QVERIFY(capture.text().startsWith(QStringLiteral("#### ")));
        }
        int served = 0;
        for (const auto &request : server.receivedRequests())
            served += request.path == QLatin1String("/static/logo-padaria.png");
        // One request and not two: the refused picture failed before its path was ever sent to the
        // server.
        QCOMPARE(served, 1);
        ServerSettings::setCurrent(saved);
    }

    void picturesMoveWithinTheirServerOnly()
    {
        // A picture of the payment server that redirects elsewhere would be fetched under the
        // server's own authority: a move to another host name is refused, one within the
        // server is followed.
        sandbox::SandboxServer server;
        QVERIFY(server.start());
        const ServerSettings saved = ServerSettings::current();
        ServerSettings::setCurrent({QStringLiteral("localhost:%1").arg(server.port()), {server.certificate()}});
        const QString logo = QStringLiteral(":%1/static/logo-padaria.png").arg(server.port());
        // Scripts a 302 answer for the given path and returns the address that will meet it.
        // Arguments are evaluated first, so the redirect is in place before the widget that
        // receives the address starts its fetch.
        auto moved = [&](const QString &name, const QString &to) {
            sandbox::ScriptedAnswer redirect{302, "text/plain", "moved"};
            redirect.headers = {{"Location", to.toUtf8()}};
            server.scriptNext(name, redirect);
            return QStringLiteral("https://localhost:%1%2").arg(server.port()).arg(name);
        };
        {
            StderrCapture capture;
            CustomNetworkImage within(
                params(moved(QStringLiteral("/static/within.png"), QStringLiteral("https://localhost") + logo)));
            // Waits for the first picture to finish before the second redirect is scripted, which
            // keeps the two cases apart.
            QTRY_COMPARE(within.state(), CustomNetworkImage::State::Loaded);
            CustomNetworkImage across(
                params(moved(QStringLiteral("/static/across.png"), QStringLiteral("https://127.0.0.1") + logo)));
            QTRY_COMPARE(across.state(), CustomNetworkImage::State::Fallback);
            QVERIFY(capture.text().startsWith(QStringLiteral("#### ")));
        }
        int served = 0;
        for (const auto &request : server.receivedRequests())
            served += request.path == QLatin1String("/static/logo-padaria.png");
        QCOMPARE(served, 1);
        ServerSettings::setCurrent(saved);
    }

    void systemAuthoritiesAreTrustedBesideTheServers()
    {
        // The payment server has an authority of its own, but its certificate comes from one
        // of the system's: the first attempt, trusting the server's authority alone, is
        // refused before anything is asked, and the second, with the system's, loads it once.
        QVERIFY(m_systemAuthority);
        sandbox::SandboxOptions options;
        options.identity = testauthorities::issuedBy(*m_systemAuthority, QStringLiteral("IP:127.0.0.1"));
        sandbox::SandboxServer server(options);
        QVERIFY(server.start());
        const ServerSettings saved = ServerSettings::current();
        // The configured authority is newly made and unrelated to the server's certificate, so it
        // cannot be what makes the picture load.
        ServerSettings::setCurrent(
            {server.address(), {testauthorities::authority(QStringLiteral("Autoridade da loja")).certificate}});
        CustomNetworkImage logo(params(QStringLiteral("https://%1/static/logo-padaria.png").arg(server.address())));
        QTRY_COMPARE(logo.state(), CustomNetworkImage::State::Loaded);
        // Counts requests for any path. The refused first attempt ends in the handshake and leaves
        // no request behind, so one is the total although two connections are made.
        QCOMPARE(server.receivedRequests().size(), 1);
        ServerSettings::setCurrent(saved);
    }

private:
    LocalHttpServer m_server;
    // Optional because the identity is only created in initTestCase, after the test object itself.
    std::optional<testauthorities::Identity> m_systemAuthority;
    // A member so that the directory lasts as long as the tests; it is deleted along with the test
    // object.
    QTemporaryDir m_systemStore;
};

QTEST_MAIN(TestNetworkImage)
#include "tst_NetworkImage.moc"
