#pragma once

#include "platform/AppVersion.h"
#include "platform/CameraView.h"
#include "platform/ConnectivityProbe.h"
#include "platform/DesktopNotifier.h"
#include "platform/PreferenceStore.h"
#include "platform/PrintService.h"
#include "platform/ShareService.h"
#include "platform/SoundPlayer.h"
#include "platform/WindowControl.h"

#include <QString>

#include <functional>
#include <memory>

// The outside facilities the application relies on. The root wires the real ones; tests
// replace a member where this machine lacks the real thing.
struct PlatformServices {
    std::unique_ptr<ConnectivityProbe> connectivityProbe;
    std::unique_ptr<AppVersion> appVersion;
    std::unique_ptr<PreferenceStore> preferenceStore;
    std::unique_ptr<ShareService> share;
    std::unique_ptr<PrintService> printService;
    // The port of the payment server that the default build runs on this computer (0: a
    // free one), and whether it could not start.
    quint16 localServerPort = 0;
    bool localServerFailed = false;
    std::unique_ptr<CameraView> cameraView;
    // The desktop's notifications and the speakers, for what the operator should know while
    // looking at another window.
    std::unique_ptr<DesktopNotifier> notifier;
    std::unique_ptr<SoundPlayer> sound;

    // Registers one facility: runs `make`, and when it throws prints one console line naming
    // the facility; the other facilities are registered all the same. Returns success.
    static bool registerFacility(const char *name, const std::function<void()> &make);
};
