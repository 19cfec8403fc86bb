#pragma once

#include "platform/CameraView.h"
#include "platform/ProgramModule.h"

#include <QPointer>

// The camera view of a build that keeps its camera code in a module (Qt Multimedia with its
// audio libraries, the preview and the code decoder): the module is loaded when the first view
// is created. Whether a camera is present, and when one is plugged in or out, is read from the
// video devices where the system allows it (so the login screen can offer the scan button
// without the module); elsewhere those questions load the module too.
//
// When the module cannot be loaded, one console line says why, there is no camera, and
// createView() answers no view.
class ModuleCameraView final : public CameraView {
    Q_OBJECT
public:
    // `modulePath`: the module's file; `deviceFolder`: where the video devices are listed.
    explicit ModuleCameraView(QString modulePath, QString deviceFolder = QStringLiteral("/dev"),
                              QObject *parent = nullptr);
    ~ModuleCameraView() override;

    // The module where the application installs it.
    [[nodiscard]] static QString installedModule()
    {
        return ProgramModule::installed(QStringLiteral("tarvo-camera.so"));
    }

    bool hasCamera() override;
    QWidget *createView(CameraViewOptions options, QWidget *parent) override;

    // Whether the module has been loaded (by a view, or by a question the devices could not
    // answer).
    [[nodiscard]] bool isModuleLoaded() const { return m_module.isLoaded(); }

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    // The module's camera view, loading the module the first time; null when it cannot load.
    CameraView *loaded();
    // Whether a camera is present, from the devices; empty when they cannot tell.
    [[nodiscard]] std::optional<bool> devicesSayPresent() const;

    ProgramModule m_module;
    QString m_deviceFolder;
    bool m_created = false;
    QPointer<CameraView> m_loaded;
};
