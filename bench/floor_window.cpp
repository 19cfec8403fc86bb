// Floor of the start-up figures: a bare Qt Widgets window that quits after its first paint,
// and with a URL, the same window followed by one TLS request with Qt.
// Usage: tarvo-bench-floor-window [URL CA-FILE]
// Prints paint_ns= (CLOCK_MONOTONIC at the end of the work) and, 1.5 s later, hwm_kb= for
// tarvo-bench-spawn.
#include "BenchReport.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {
// The memory is read as long after the paint as the app's (tarvo-bench-start) is.
constexpr int settleMs = 1500;

void finish()
{
    std::printf("paint_ns=%lld\n", bench::monotonicNs());
    std::fflush(stdout);
    QTimer::singleShot(settleMs, [] {
        std::printf("hwm_kb=%ld\n", bench::peakResidentKb());
        std::fflush(stdout);
        std::_Exit(0); // the app's figures stop at the same moment, without tear-down
    });
}

class Window : public QWidget {
public:
    std::function<void()> afterFirstPaint;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (afterFirstPaint)
            QTimer::singleShot(0, this, std::exchange(afterFirstPaint, {}));
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString url = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString caFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    Window window;
    window.resize(800, 600);
    QNetworkAccessManager *manager = nullptr;
    window.afterFirstPaint = [&] {
        if (url.isEmpty()) {
            finish();
            return;
        }
        manager = new QNetworkAccessManager(&window);
        QNetworkRequest request{QUrl(url)};
        request.setSslConfiguration(bench::bareTls(caFile));
        QNetworkReply *reply = manager->get(request);
        QObject::connect(reply, &QNetworkReply::finished, [reply] {
            if (reply->error() != QNetworkReply::NoError) {
                std::fprintf(stderr, "request failed: %s\n", qPrintable(reply->errorString()));
                std::_Exit(1);
            }
            reply->readAll();
            finish();
        });
    };
    window.show();
    return app.exec();
}
