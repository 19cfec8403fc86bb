#pragma once

#include "platform/CameraView.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QVideoFrame;

// Decides which camera frames get decoded: one at a time, and no sooner than `minInterval`
// after the previous one started. Frames refused here are dropped, never queued.
class FrameGate {
public:
    explicit FrameGate(qint64 minIntervalMs)
        : m_interval(minIntervalMs)
    {
    }

    // True when a frame arriving at `nowMs` may be decoded; it then counts as started.
    bool tryStart(qint64 nowMs);
    // The started frame is done.
    void finish() { m_busy = false; }
    [[nodiscard]] bool isBusy() const { return m_busy; }

private:
    qint64 m_interval;
    bool m_busy = false;
    std::optional<qint64> m_lastStart;
};

// Reads codes from camera frames on a worker thread, a few frames a second at most. submit()
// may be called from any thread (camera back-ends deliver frames on their own); codes are
// reported on the decoder's thread. Results of a frame still being decoded when the decoder
// goes are dropped.
class QrFrameDecoder : public QObject {
    Q_OBJECT
public:
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;
    static constexpr qint64 defaultMinIntervalMs = 200; // five frames a second at most

    explicit QrFrameDecoder(QList<CodeFormat> formats = {}, qint64 minIntervalMs = defaultMinIntervalMs,
                            Clock clock = {}, QObject *parent = nullptr);
    ~QrFrameDecoder() override;

    // Takes the frame for decoding, or drops it when another one is being decoded or the
    // last one started too recently. True when taken.
    bool submit(const QVideoFrame &frame);

    // Frames taken and dropped so far (any thread).
    [[nodiscard]] quint64 takenFrames() const;
    [[nodiscard]] quint64 droppedFrames() const;

    // The frame's brightness as an 8-bit grey image (the luma plane of YUV frames, converted
    // for the others); a null image when the frame cannot be read.
    static QImage luminance(const QVideoFrame &frame);
    // The first code found in a grey image of `formats` (empty: every format); none when the
    // picture holds no code.
    static std::optional<ScannedCode> decode(const QImage &luminance, const QList<CodeFormat> &formats);

Q_SIGNALS:
    void codeFound(const ScannedCode &code);
    // Every frame taken, once decoded: whether it held a code.
    void frameDecoded(bool found);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
