#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class QPainter;
class QTimer;
class QWidget;

// Which way the camera in use looks. Desktop webcams usually do not say.
enum class CameraPosition { back, front, unspecified };

// The kinds of code a camera view can read.
enum class CodeFormat {
    aztec,
    codabar,
    code39,
    code93,
    code128,
    dataBar,
    dataBarExpanded,
    dataMatrix,
    ean8,
    ean13,
    itf,
    maxiCode,
    microQrCode,
    pdf417,
    qrCode,
    upcA,
    upcE,
};

// One code read from the camera picture.
struct ScannedCode {
    // Absent when the code holds no text (binary data, or nothing at all).
    std::optional<QString> text;
    CodeFormat format = CodeFormat::qrCode;
};
Q_DECLARE_METATYPE(ScannedCode)

// A request to the camera that failed: a short machine code and a description.
class CameraError : public std::runtime_error {
public:
    // The description of a flash request on a camera without torch or flash.
    static inline const QString flashUnsupported = QStringLiteral("This device doesn't support flash");

    CameraError(QString code, QString description);

    [[nodiscard]] const QString &code() const { return m_code; }
    [[nodiscard]] const QString &description() const { return m_description; }

private:
    QString m_code;
    QString m_description;
};

// The picture outside a square scan area dimmed, and the area's corners marked.
struct ScanAreaOverlay {
    QColor overlayColor = QColor(0, 0, 0, 0x80);
    QColor borderColor = Qt::white;
    double borderWidth = 3;
    double borderLength = 40;
    double borderRadius = 0;
    double cutOutSize = 250;

    // The scan area in a view of `view`: cutOutSize square (less where the view is smaller),
    // centred, after `margin` is taken off every side of the view.
    [[nodiscard]] QRectF cutOut(const QRectF &view, double margin = 0) const;
    void paint(QPainter &painter, const QRectF &view, double margin = 0) const;
};

// What a live camera view offers once it exists. Requests that fail throw CameraError.
// Every code read is reported by scanned() until dispose(), which stops the camera.
class CameraViewController : public QObject {
    Q_OBJECT
public:
    explicit CameraViewController(QObject *parent = nullptr);

    virtual QCoro::Task<> resumeCamera() = 0;
    virtual QCoro::Task<> toggleFlash() = 0;
    // Whether the flash (or torch) is on; none when the camera cannot tell.
    virtual QCoro::Task<std::optional<bool>> getFlashStatus() = 0;
    // Switches between the cameras; answers the one now in use.
    virtual QCoro::Task<CameraPosition> flipCamera() = 0;
    virtual QCoro::Task<CameraPosition> getCameraInfo() = 0;
    // Stops the camera and ends the stream of codes; later requests fail.
    virtual void dispose() = 0;
    [[nodiscard]] virtual bool isDisposed() const = 0;

Q_SIGNALS:
    void scanned(const ScannedCode &code);
    // The stream of codes is over (the controller was disposed).
    void streamClosed();
};

struct CameraViewOptions {
    // Names the view (the view's object name is "cameraView").
    QString key;
    // Receives the view's controller once the view exists (on a later turn of the event loop).
    std::function<void(CameraViewController *)> onCreated;
    ScanAreaOverlay overlay;
    double overlayMargin = 0;
    CameraPosition position = CameraPosition::back;
    // Told whether the camera may be used; "not granted" also when there is no camera.
    std::function<void(CameraViewController *, bool granted)> onPermissionSet;
    // The kinds of code to read; empty reads every kind.
    QList<CodeFormat> formats;
};

// The platform's camera view facility: whether a camera is present (and when that changes),
// and views that show the live picture with a scan overlay and read codes from it.
class CameraView : public QObject {
    Q_OBJECT
public:
    // Defined beside the rest of this interface, so that a program implementing it (or
    // loading a module that does) always carries all of it.
    explicit CameraView(QObject *parent = nullptr);

    [[nodiscard]] virtual bool hasCamera() = 0;
    // The view widget; it owns its controller and releases the camera when it goes.
    virtual QWidget *createView(CameraViewOptions options, QWidget *parent) = 0;

Q_SIGNALS:
    // A camera was plugged in or out; `present` is hasCamera() now.
    void camerasChanged(bool present);

protected:
    // Whether a camera is present now; empty when it cannot be told this way.
    using PresenceProbe = std::function<std::optional<bool>()>;
    static constexpr int presencePollIntervalMs = 1000;

    // For views that learn of cameras by asking: from now on, while camerasChanged() has a
    // listener, asks `probe` once a second and announces each change of its answer. Starts
    // from the answer now, so only later changes are announced; a call while polling does
    // nothing. The polling stops by itself when the last listener goes.
    void pollPresence(PresenceProbe probe);
    [[nodiscard]] bool isPollingPresence() const;

private:
    void checkPresence();

    QTimer *m_presencePoll = nullptr;
    PresenceProbe m_presenceProbe;
    std::optional<bool> m_lastPresence;
};

// The entry function of a camera module (see ModuleCameraView): a new camera view. Declared
// beside the interface so that the module's definition and the program's call cannot differ.
extern "C" CameraView *tarvoCreateCameraView(QObject *parent);
