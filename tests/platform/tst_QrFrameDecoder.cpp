// Reading codes from camera frames: which frames are decoded and which dropped, the frame
// layouts cameras deliver, and what counts as a code without text.
#include "camera/PictureCameraView.h"
#include "camera/QrFrameDecoder.h"
#include "camera/VideoFrames.h"

#include "EventWaits.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace {
// Tests the way from a camera frame to a scanned code in stages: the FrameGate alone with made-up
// times, then luminance() and the static decode() on drawn pictures, then a whole QrFrameDecoder
// fed through submit(). PictureCameraView draws the pictures and VideoFrames turns them into
// frames, so no camera takes part. Slots with a _data partner run once for each row it adds.
// Decoder objects report by signals, so their tests wait for the thread pool and turn the event
// loop before they settle on a count.
constexpr qint64 finish = -1;
const QSize smallFrame(640, 360);
} // namespace

class TestQrFrameDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QSignalSpy keeps the argument of codeFound as a QVariant, from which a later test takes the
    // ScannedCode back. The type is registered here, before any spy exists.
    void initTestCase() { qRegisterMetaType<ScannedCode>(); }

    void gateTakesOneFrameAtATimeAndNoSoonerThanTheInterval_data()
    {
        QTest::addColumn<qint64>("interval");
        // Arrival times of frames; `finish` ends the frame being decoded.
        QTest::addColumn<QList<qint64>>("steps");
        // T (taken) or D (dropped) for each arrival.
        QTest::addColumn<QString>("expected");
        QTest::newRow("first frame") << qint64(200) << QList<qint64>{0} << "T";
        // No finish comes, so the frame at 5000 is dropped although 200 ms have long passed: being
        // busy outweighs the interval.
        QTest::newRow("busy: dropped however late") << qint64(200) << QList<qint64>{0, 10, 5000} << "TDD";
        // The frame at 0 is over, but 100 and 199 are less than 200 after its start. At exactly
        // 200 the gate opens, so the bound is inclusive.
        QTest::newRow("done but too soon") << qint64(200) << QList<qint64>{0, finish, 100, 199, 200} << "TDDT";
        QTest::newRow("interval counts from the start") << qint64(200) << QList<qint64>{0, finish, 200} << "TT";
        // 250 is taken because it is measured from the taken frame at 0. Measured from the dropped
        // one at 150 it would be only 100 late and the row would read TDD.
        QTest::newRow("a dropped frame does not restart the interval")
            << qint64(200) << QList<qint64>{0, finish, 150, 250} << "TDT";
        QTest::newRow("no interval: only one at a time") << qint64(0) << QList<qint64>{0, 0, finish, 0, 0} << "TDTD";
    }

    void gateTakesOneFrameAtATimeAndNoSoonerThanTheInterval()
    {
        QFETCH(qint64, interval);
        QFETCH(QList<qint64>, steps);
        QFETCH(QString, expected);
        FrameGate gate(interval);
        QString got;
        for (qint64 step : steps) {
            // Arrival times are zero or more, so -1 can stand for a finish in the same list. A
            // finish adds no letter: the result has one letter for each arrival.
            if (step == finish)
                gate.finish();
            else
                got += gate.tryStart(step) ? QLatin1Char('T') : QLatin1Char('D');
        }
        QCOMPARE(got, expected);
    }

    void everyFrameLayoutIsRead_data()
    {
        // The enum travels as an int, a type that test columns know already, and is cast back
        // where the frame is built.
        QTest::addColumn<int>("format");
        QTest::newRow("NV12") << int(QVideoFrameFormat::Format_NV12);
        QTest::newRow("NV21") << int(QVideoFrameFormat::Format_NV21);
        QTest::newRow("YUV420P") << int(QVideoFrameFormat::Format_YUV420P);
        QTest::newRow("YV12") << int(QVideoFrameFormat::Format_YV12);
        QTest::newRow("YUYV") << int(QVideoFrameFormat::Format_YUYV);
        QTest::newRow("UYVY") << int(QVideoFrameFormat::Format_UYVY);
        QTest::newRow("Y8") << int(QVideoFrameFormat::Format_Y8);
        QTest::newRow("RGBA8888") << int(QVideoFrameFormat::Format_RGBA8888);
        QTest::newRow("BGRA8888") << int(QVideoFrameFormat::Format_BGRA8888);
        QTest::newRow("BGRX8888") << int(QVideoFrameFormat::Format_BGRX8888);
        // No QImage format matches: read through Qt's own conversion.
        QTest::newRow("XRGB8888") << int(QVideoFrameFormat::Format_XRGB8888);
    }

    void everyFrameLayoutIsRead()
    {
        QFETCH(int, format);
        const QByteArray text = "PADARIA123";
        const QVideoFrame frame = VideoFrames::fromImage(PictureCameraView::qrPicture(text, smallFrame),
                                                         QVideoFrameFormat::PixelFormat(format));
        QVERIFY(frame.isValid());
        // Qt's own reading of the frame shows the code: the frame is laid out as the format says.
        const auto shown = QrFrameDecoder::decode(frame.toImage(), {});
        // A control step: if the frame itself were laid out wrongly, the test stops here and the
        // blame does not fall on luminance(). The empty list sets no limit on the code formats.
        QVERIFY(shown && shown->text == QString::fromUtf8(text));

        const QImage luminance = QrFrameDecoder::luminance(frame);
        // One grey pixel for each picture pixel: colour planes taken for extra rows, or packed
        // pairs taken for two pixels, would change the size.
        QCOMPARE(luminance.size(), smallFrame);
        QCOMPARE(luminance.format(), QImage::Format_Grayscale8);
        const auto read = QrFrameDecoder::decode(luminance, {});
        QVERIFY(read);
        QCOMPARE(read->text, std::optional<QString>(QString::fromUtf8(text)));
        QCOMPARE(read->format, CodeFormat::qrCode);
        // The phone's white screen is bright and its black frame dark, whichever the layout.
        const QPoint screen(smallFrame.width() / 2, int(smallFrame.height() * 0.2));
        // In the 640 by 360 frame the points are (320, 72) and (320, 315), the latter from 315.36
        // cut to an int. Checking both ends of the scale catches a wrong channel or an inverted
        // picture, which a successful decode alone would not rule out.
        const QPoint body(smallFrame.width() / 2, int(smallFrame.height() * 0.876));
        QVERIFY2(qGray(luminance.pixel(screen)) > 200, qPrintable(QString::number(qGray(luminance.pixel(screen)))));
        QVERIFY2(qGray(luminance.pixel(body)) < 60, qPrintable(QString::number(qGray(luminance.pixel(body)))));
    }

    void codesAreReadWithTheirTextAsWritten_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QList<int>>("formats");
        QTest::addColumn<bool>("found");
        QTest::addColumn<std::optional<QString>>("text");
        // An empty list asks for every format, unlike a list that names only formats the picture
        // does not hold, as in the last row.
        const QList<int> all;
        QTest::newRow("access code") << PictureCameraView::qrPicture("PADARIA123", smallFrame) << all << true
                                     << std::optional<QString>(QStringLiteral("PADARIA123"));
        QTest::newRow("spaces kept") << PictureCameraView::qrPicture(" PADARIA123 ", smallFrame) << all << true
                                     << std::optional<QString>(QStringLiteral(" PADARIA123 "));
        QTest::newRow("accents and symbols")
            << PictureCameraView::qrPicture(QStringLiteral("café & pão+1=2").toUtf8(), smallFrame) << all << true
            << std::optional<QString>(QStringLiteral("café & pão+1=2"));
        // Found is true while the text is empty: the caller can tell a code that carries no text
        // from a picture without a code, where decode() returns nothing at all.
        QTest::newRow("raw bytes: a code without text")
            << PictureCameraView::binaryQrPicture(smallFrame) << all << true << std::optional<QString>();
        QTest::newRow("no code") << PictureCameraView::plainPicture(smallFrame) << all << false
                                 << std::optional<QString>();
        QTest::newRow("QR codes asked for")
            << PictureCameraView::qrPicture("PADARIA123", smallFrame) << QList<int>{int(CodeFormat::qrCode)} << true
            << std::optional<QString>(QStringLiteral("PADARIA123"));
        QTest::newRow("only other formats asked for")
            << PictureCameraView::qrPicture("PADARIA123", smallFrame)
            << QList<int>{int(CodeFormat::ean13), int(CodeFormat::code128)} << false << std::optional<QString>();
    }

    void codesAreReadWithTheirTextAsWritten()
    {
        QFETCH(QImage, picture);
        QFETCH(QList<int>, formats);
        QFETCH(bool, found);
        QFETCH(std::optional<QString>, text);
        QList<CodeFormat> wanted;
        for (int f : formats)
            wanted << CodeFormat(f);
        // decode() gets an 8-bit grey picture, the same format that luminance() delivers for real
        // frames.
        const auto code = QrFrameDecoder::decode(picture.convertToFormat(QImage::Format_Grayscale8), wanted);
        QCOMPARE(code.has_value(), found);
        // Reached only when the line above has confirmed the expected presence, so rows without a
        // code leave their text column unused.
        if (code)
            QCOMPARE(code->text, text);
    }

    void framesArrivingWhileBusyOrTooSoonAreDroppedNotQueued()
    {
        // The decoder reads this variable through the lambda at each call, so the test moves time
        // by hand. It is declared before the decoder and therefore outlives it.
        qint64 now = 1000;
        QrFrameDecoder decoder({}, 200, [&now] { return now; });
        QSignalSpy found(&decoder, &QrFrameDecoder::codeFound);
        QSignalSpy decoded(&decoder, &QrFrameDecoder::frameDecoded);
        const QVideoFrame code = VideoFrames::fromImage(PictureCameraView::qrPicture("PADARIA123", smallFrame),
                                                        QVideoFrameFormat::Format_NV12);
        // The frames to be dropped show a different code from the taken one. Were one queued and
        // decoded later, it would add a report and a codeFound, and the counts at the end would
        // differ.
        const QVideoFrame codeWithoutText =
            VideoFrames::fromImage(PictureCameraView::binaryQrPicture(smallFrame), QVideoFrameFormat::Format_NV12);
        const QVideoFrame blank =
            VideoFrames::fromImage(PictureCameraView::plainPicture(smallFrame), QVideoFrameFormat::Format_NV12);

        QVERIFY(decoder.submit(code));
        // The clock still stands at 1000, so these five are refused even if the first decode has
        // already ended on its thread.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!decoder.submit(codeWithoutText));
        QTRY_COMPARE(decoded.size(), 1);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().first().value<ScannedCode>().text, std::optional<QString>(QStringLiteral("PADARIA123")));

        // 1199 is 199 after the start at 1000 and still too soon; one more makes 1200, and the
        // frame is taken.
        now += 199;
        QVERIFY(!decoder.submit(codeWithoutText));
        now += 1;
        QVERIFY(decoder.submit(blank));
        QTRY_COMPARE(decoded.size(), 2);
        QCOMPARE(decoded.at(1).first().toBool(), false);
        // None of the dropped frames was decoded later: every decode ever started is over and
        // its report delivered.
        QThreadPool::globalInstance()->waitForDone();
        // The order matters: the pool must be idle first, so that a report posted by the last
        // decode is already in the queue when the loop turns.
        QVERIFY(turnEventLoop());
        QCOMPARE(decoded.size(), 2);
        QCOMPARE(found.size(), 1);
        // Taken are the first code and the blank frame. Dropped are the five sent while busy and
        // the one at 1199.
        QCOMPARE(decoder.takenFrames(), quint64(2));
        QCOMPARE(decoder.droppedFrames(), quint64(6));
    }

    void aDecoderThatGoesMidFrameReportsNothing()
    {
        const QVideoFrame code =
            VideoFrames::fromImage(PictureCameraView::qrPicture("PADARIA123"), QVideoFrameFormat::Format_NV12);
        // The count lives outside the decoders, since a spy tied to a deleted decoder says little.
        // Each round makes a new decoder, whose gate is free, and deletes it straight after
        // submit(), so the decode may be waiting, running or done by then; five rounds give these
        // timings more chances.
        int reports = 0;
        for (int i = 0; i < 5; ++i) {
            auto *decoder = new QrFrameDecoder;
            connect(decoder, &QrFrameDecoder::frameDecoded, this, [&reports] { ++reports; });
            QVERIFY(decoder->submit(code));
            delete decoder;
        }
        // Lets decodes that outlived their decoder run to the end, and the next line delivers
        // whatever they queued. Only then does a count of zero mean anything.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(reports, 0);
    }
};

QTEST_MAIN(TestQrFrameDecoder)
#include "tst_QrFrameDecoder.moc"
