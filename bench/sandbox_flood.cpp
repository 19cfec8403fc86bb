// The real app, offscreen, with its embedded sandbox, while another process floods that
// sandbox on loopback from its threads: 50 clients of 200 keep-alive requests each, and 60
// slow connections that send a head a byte at a time. The window is repainted by a timer
// throughout; the program reports the longest gap between two of its paints and the app's
// resident memory before and after (the flooding process's own memory is not the app's).
// Usage: tarvo-bench-sandbox-flood      (stops by itself, within about a minute)
//        tarvo-bench-sandbox-flood --flood HOST PORT CA-FILE   (the flooding process)
#include "BenchReport.h"

#include "app/MyApp.h"
#include "app/MainWindow.h"
#include "server/ServerSettings.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QSslSocket>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

constexpr int Clients = 50;
constexpr int RequestsPerClient = 200;
constexpr int SlowConnections = 60;
constexpr int SlowByteEveryMs = 100;
constexpr int DeadlineMs = 60'000; // the whole flood, whatever happens
constexpr int RepaintEveryMs = 10;
constexpr int WaitMs = 5000;

struct Target {
    QString host;
    quint16 port = 0;
    QSslConfiguration tls;
};

struct Counts {
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    std::atomic<int> refusedConnections{0};
    std::atomic<int> slowAccepted{0};
    std::atomic<int> slowRefused{0};
    std::atomic<int> slowCut{0};
};

bool openSocket(QSslSocket &socket, const Target &target)
{
    socket.setSslConfiguration(target.tls);
    socket.connectToHostEncrypted(target.host, target.port);
    return socket.waitForEncrypted(WaitMs);
}

// Reads one answer with a Content-Length body; false when the connection ended first.
bool readAnswer(QSslSocket &socket, QByteArray &buffer)
{
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray head = buffer.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (buffer.size() >= end + 4 + length) {
                buffer.remove(0, end + 4 + length);
                return head.startsWith("http/1.1 2") || head.startsWith("http/1.1 4");
            }
        }
        if (!socket.waitForReadyRead(WaitMs))
            return false;
        buffer += socket.readAll();
    }
}

QByteArray requestFor(int client, int i)
{
    QByteArray target;
    switch (i % 10) {
    case 0:
        target = "POST /api/pix-app?value=" + QByteArray::number(100 + client) + "&access_code=MERCADO456";
        break;
    case 1:
    case 2:
        target = "GET /api/get-point-of-sale?access_code=PADARIA123";
        break;
    case 3:
        target = "GET /api/get-point-of-sale?access_code=FEIRA789";
        break;
    default:
        target = "GET /api/verify-transaction?payment_id=" + QByteArray::number(1001 + (client + i) % 42);
    }
    return target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json\r\n\r\n";
}

void runClient(int client, const Target &target, Counts &counts, const QElapsedTimer &clock)
{
    std::unique_ptr<QSslSocket> socket;
    QByteArray buffer;
    for (int i = 0; i < RequestsPerClient && clock.elapsed() < DeadlineMs;) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            socket = std::make_unique<QSslSocket>();
            buffer.clear();
            if (!openSocket(*socket, target)) {
                ++counts.refusedConnections;
                QThread::msleep(20);
                continue;
            }
        }
        socket->write(requestFor(client, i));
        if (readAnswer(*socket, buffer)) {
            ++counts.answered;
            ++i;
        } else {
            ++counts.failed;
            socket.reset();
        }
    }
}

// Sixty connections on one thread, each sending its head a byte at a time until the server
// cuts it off (or the head is done, which it never is in time).
void runSlowConnections(const Target &target, Counts &counts, const QElapsedTimer &clock)
{
    const QByteArray head = "GET /api/get-point-of-sale?access_code=PADARIA123 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "User-Agent: um cliente muito lento que manda um byte de cada vez\r\n"
                            "Accept: application/json\r\n\r\n";
    struct Slow {
        std::unique_ptr<QSslSocket> socket;
        qsizetype sent = 0;
        bool done = false;
    };
    std::vector<Slow> slow(SlowConnections);
    for (Slow &s : slow) {
        s.socket = std::make_unique<QSslSocket>();
        if (openSocket(*s.socket, target)) {
            ++counts.slowAccepted;
        } else {
            ++counts.slowRefused;
            s.done = true;
        }
    }
    while (clock.elapsed() < DeadlineMs &&
           std::any_of(slow.cbegin(), slow.cend(), [](const Slow &s) { return !s.done; })) {
        for (Slow &s : slow) {
            if (s.done)
                continue;
            if (s.socket->state() != QAbstractSocket::ConnectedState || s.socket->bytesAvailable() > 0) {
                ++counts.slowCut;
                s.done = true;
                s.socket->abort();
                continue;
            }
            if (s.sent < head.size())
                s.socket->write(head.mid(s.sent++, 1));
            s.socket->flush();
        }
        // Waiting on one socket lets all of them move on (they share this thread's event loop).
        QThread::msleep(SlowByteEveryMs);
        for (Slow &s : slow) {
            if (!s.done)
                s.socket->waitForReadyRead(0);
        }
    }
}

// The longest gap between two paints of the window, while it asks for one every few ms. Any of
// its widgets counts: the opaque screen covering it is painted in its place.
class PaintWatch : public QObject {
public:
    QWidget *window = nullptr;
    qint64 longestGapNs = 0;
    int paints = 0;
    bool measuring = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == window) {
            paints += measuring ? 1 : 0;
            const qint64 now = bench::monotonicNs();
            if (measuring && m_last > 0)
                longestGapNs = std::max(longestGapNs, now - m_last);
            m_last = now;
        }
        return false;
    }

private:
    qint64 m_last = 0;
};

} // namespace

// The flooding process: every client and the slow connections, then its counts.
int flood(const QString &host, quint16 port, const QString &caFile)
{
    Target target{host, port, bench::bareTls(caFile)};
    Counts counts;
    QElapsedTimer clock;
    clock.start();
    std::vector<QThread *> threads;
    for (int c = 0; c < Clients; ++c)
        threads.push_back(QThread::create([c, &target, &counts, &clock] { runClient(c, target, counts, clock); }));
    // The slow ones come once the clients hold their connections: the cap leaves them the rest.
    threads.push_back(QThread::create([&target, &counts, &clock] {
        QThread::msleep(500);
        runSlowConnections(target, counts, clock);
    }));
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    bench::report("flood_ms", double(clock.elapsed()));
    bench::report("flood_requests_answered", counts.answered);
    bench::report("flood_requests_failed", counts.failed);
    bench::report("flood_connections_refused", counts.refusedConnections);
    bench::report("flood_slow_accepted", counts.slowAccepted);
    bench::report("flood_slow_refused", counts.slowRefused);
    bench::report("flood_slow_cut", counts.slowCut);
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--flood") == 0) {
        QCoreApplication app(argc, argv);
        return flood(QString::fromLocal8Bit(argv[2]), quint16(QByteArray(argv[3]).toUInt()),
                     QString::fromLocal8Bit(argv[4]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true); // the operator's own settings stay untouched
    setupSingletonClasses();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    PaintWatch watch;
    app.installEventFilter(&watch);

    MyApp root;
    watch.window = root.window();
    root.start();
    const ServerSettings server = ServerSettings::current();
    const qsizetype colon = server.address.lastIndexOf(QLatin1Char(':'));
    Target target{server.address.left(colon), quint16(server.address.mid(colon + 1).toUInt()),
                  QSslConfiguration::defaultConfiguration()};
    target.tls.setCaCertificates(server.extraCaCertificates);
    if (server.address.isEmpty() || target.port == 0) {
        std::fprintf(stderr, "the app started no embedded sandbox\n");
        return 1;
    }

    QTimer repaint;
    repaint.setInterval(RepaintEveryMs);
    // Every widget: the window itself is covered by opaque screens, so updating it alone paints nothing.
    QObject::connect(&repaint, &QTimer::timeout, [&root] {
        const QList<QWidget *> widgets = root.window()->findChildren<QWidget *>();
        for (QWidget *widget : widgets)
            widget->update();
    });
    repaint.start();

    QTemporaryFile caFile;
    if (!caFile.open() || server.extraCaCertificates.isEmpty()) {
        std::fprintf(stderr, "the sandbox's certificate could not be written\n");
        return 1;
    }
    caFile.write(server.extraCaCertificates.first().toPem());
    caFile.flush();

    QProcess flooder;
    flooder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    long beforeKb = 0;
    // The first screen settles (fonts, logo, connectivity) before the flood starts.
    QTimer::singleShot(1500, [&] {
        beforeKb = bench::residentKb();
        watch.measuring = true;
        flooder.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--flood"), target.host, QString::number(target.port), caFile.fileName()});
    });
    // Bounded: a flooder that outlives its own deadline is ended.
    QTimer::singleShot(1500 + DeadlineMs + 10'000, &flooder, &QProcess::kill);
    QObject::connect(&flooder, &QProcess::finished, [&] {
        watch.measuring = false;
        const long afterKb = bench::residentKb();
        std::fputs(flooder.readAllStandardOutput().constData(), stdout);
        bench::report("flood_paints", watch.paints);
        bench::report("flood_longest_frame_gap_ms", double(watch.longestGapNs) / 1e6);
        bench::report("flood_rss_before_mb", double(beforeKb) / 1024);
        bench::report("flood_rss_after_mb", double(afterKb) / 1024);
        bench::report("flood_rss_growth_mb", double(afterKb - beforeKb) / 1024);
        std::_Exit(0);
    });
    return app.exec();
}
