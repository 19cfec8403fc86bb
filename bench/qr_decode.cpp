// Cost of reading QR codes from a camera. Usage: tarvo-bench-qr-decode [seconds of scanning, default 20]
//
// 1. Decode time per 1280 x 720 frame (NV12, as webcams deliver), split into taking the
//    luma plane and reading the code, for a frame with the access-code QR, a frame with no
//    code, and with every format or only QR codes asked for.
// 2. CPU while scanning: the camera view shown in a window (offscreen, or a real window under
//    X11 with QT_QPA_PLATFORM=xcb) fed 30 frames a second of 1280 x 720, as a webcam would,
//    decoding at its own pace; the process's user + system time over the run, against the
//    same view fed no frames.
#include "platform/CameraPreview.h"
#include "platform/PictureCameraView.h"
#include "platform/QrFrameDecoder.h"
#include "platform/VideoFrames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVideoSink>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures measure(int runs, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void decodeTimes(const char *name, const QVideoFrame &frame)
{
    const int runs = 30;
    QImage luma;
    const Figures plane = measure(runs, [&] { luma = QrFrameDecoder::luminance(frame); });
    bool found = false;
    const Figures all = measure(runs, [&] { found = QrFrameDecoder::decode(luma, {}).has_value(); });
    const Figures qr = measure(runs, [&] { QrFrameDecoder::decode(luma, {CodeFormat::qrCode}); });
    std::printf("%-22s luma %5.2f ms | read, every format %6.1f ms (worst %6.1f) | read, QR only %6.1f ms "
                "(worst %6.1f) | code found: %s\n",
                name, plane.median, all.median, all.worst, qr.median, qr.worst, found ? "yes" : "no");
}

// CPU share of one core over `seconds` with the view shown and fed frames (or not).
double scanningCpu(int seconds, bool feed, quint64 *decoded, quint64 *dropped)
{
    CameraViewOptions options;
    options.overlay.overlayColor = QColor(0, 0, 0, 0xB0);
    CameraPreview view(options);
    view.resize(1280, 800);
    view.show();
    const QVideoFrame frame =
        VideoFrames::fromImage(PictureCameraView::qrPicture("PADARIA123"), QVideoFrameFormat::Format_NV12);
    QTimer camera;
    camera.setInterval(33);
    QObject::connect(&camera, &QTimer::timeout, &view,
                     [&] { view.videoSink()->setVideoFrame(VideoFrames::copy(frame)); });
    if (feed)
        camera.start();
    waitFor(1000);
    const quint64 takenBefore = view.decoder()->takenFrames();
    const quint64 droppedBefore = view.decoder()->droppedFrames();
    QElapsedTimer wall;
    wall.start();
    const double before = cpuSeconds();
    waitFor(seconds * 1000);
    const double cpu = cpuSeconds() - before;
    *decoded = view.decoder()->takenFrames() - takenBefore;
    *dropped = view.decoder()->droppedFrames() - droppedBefore;
    return 100.0 * cpu / (double(wall.elapsed()) / 1000.0);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    std::printf("Decode time per 1280x720 NV12 frame (median of 30):\n");
    decodeTimes("access-code QR",
                VideoFrames::fromImage(PictureCameraView::qrPicture("PADARIA123"), QVideoFrameFormat::Format_NV12));
    decodeTimes("raw-bytes QR",
                VideoFrames::fromImage(PictureCameraView::binaryQrPicture(), QVideoFrameFormat::Format_NV12));
    decodeTimes("no code", VideoFrames::fromImage(PictureCameraView::plainPicture(), QVideoFrameFormat::Format_NV12));

    quint64 decoded = 0, dropped = 0;
    const double idle = scanningCpu(seconds, false, &decoded, &dropped);
    const double scanning = scanningCpu(seconds, true, &decoded, &dropped);
    std::printf("\nCPU over %d s (%% of one core): view without frames %.1f %%, scanning 30 fps %.1f %%\n", seconds,
                idle, scanning);
    std::printf("frames decoded %llu (%.1f a second), dropped %llu\n", static_cast<unsigned long long>(decoded),
                double(decoded) / seconds, static_cast<unsigned long long>(dropped));
    return 0;
}
