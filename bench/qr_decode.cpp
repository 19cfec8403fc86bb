// Cost of reading QR codes from a camera. Usage: tarvo-bench-qr-decode [seconds of scanning, default 20]
//
// 1. Decode time per 1280 x 720 frame (NV12, as webcams deliver), split into taking the
//    luma plane and reading the code, for a frame with the access-code QR, a frame with no
//    code, and with every format or only QR codes asked for.
// 2. CPU while scanning: the camera view shown in a window (offscreen, or a real window under
//    X11 with QT_QPA_PLATFORM=xcb) fed 30 frames a second of 1280 x 720, as a webcam would,
//    decoding at its own pace; the process's user + system time over the run, against the
//    same view fed no frames.
#include "camera/CameraPreview.h"
#include "camera/PictureCameraView.h"
#include "camera/QrFrameDecoder.h"
#include "camera/VideoFrames.h"

#include "BenchReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QVideoSink>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// The phone held further away and at a slant, in a grainy picture: a harder read.
QImage hardPicture()
{
    const QImage near = PictureCameraView::qrPicture("PADARIA123");
    QImage picture(near.size(), QImage::Format_RGB32);
    picture.fill(QColor(0x5a, 0x46, 0x3a));
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(picture.width() * 0.62, picture.height() * 0.55);
        p.rotate(14);
        p.scale(0.5, 0.5);
        p.drawImage(QPointF(-near.width() / 2.0, -near.height() / 2.0), near);
    }
    QRandomGenerator noise(42);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int d = int(noise.bounded(41)) - 20;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                          std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return picture;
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

// CPU share of one core over `seconds` with the view shown, fed frames (or not) and decoding
// them (or only showing them).
double scanningCpu(int seconds, bool feed, bool decode, quint64 *decoded, quint64 *dropped)
{
    CameraViewOptions options;
    options.overlay.overlayColor = QColor(0, 0, 0, 0xB0);
    CameraPreview view(options);
    view.resize(1280, 800);
    view.setDecoding(decode);
    view.show();
    const QVideoFrame frame =
        VideoFrames::fromImage(PictureCameraView::qrPicture("PADARIA123"), QVideoFrameFormat::Format_NV12);
    QTimer camera;
    camera.setInterval(33);
    QObject::connect(&camera, &QTimer::timeout, &view,
                     [&] { view.videoSink()->setVideoFrame(VideoFrames::copy(frame)); });
    if (feed)
        camera.start();
    bench::spinEvents(1000);
    const quint64 takenBefore = view.decoder()->takenFrames();
    const quint64 droppedBefore = view.decoder()->droppedFrames();
    QElapsedTimer wall;
    wall.start();
    const double before = bench::cpuSeconds();
    bench::spinEvents(seconds * 1000);
    const double cpu = bench::cpuSeconds() - before;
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
    decodeTimes("far, slanted, grainy", VideoFrames::fromImage(hardPicture(), QVideoFrameFormat::Format_NV12));
    decodeTimes("raw-bytes QR",
                VideoFrames::fromImage(PictureCameraView::binaryQrPicture(), QVideoFrameFormat::Format_NV12));
    decodeTimes("no code", VideoFrames::fromImage(PictureCameraView::plainPicture(), QVideoFrameFormat::Format_NV12));

    quint64 decoded = 0, dropped = 0;
    const double idle = scanningCpu(seconds, false, true, &decoded, &dropped);
    const double showing = scanningCpu(seconds, true, false, &decoded, &dropped);
    const double scanning = scanningCpu(seconds, true, true, &decoded, &dropped);
    std::printf("\nCPU over %d s (%% of one core): view without frames %.1f %%, showing 30 fps without decoding "
                "%.1f %%, scanning 30 fps %.1f %%\n",
                seconds, idle, showing, scanning);
    std::printf("frames decoded %llu (%.1f a second), dropped %llu\n", static_cast<unsigned long long>(decoded),
                double(decoded) / seconds, static_cast<unsigned long long>(dropped));
    return 0;
}
