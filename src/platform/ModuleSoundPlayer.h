#pragma once

#include "platform/ProgramModule.h"
#include "platform/SoundPlayer.h"

#include <memory>

// The sound player of a build that keeps its sound code in a module (Qt Multimedia with its
// audio libraries): the module is loaded when the first sound is played, so a run that plays
// none never loads them. When the module cannot be loaded, one console line says why and no
// sound is played, then or later.
class ModuleSoundPlayer final : public SoundPlayer {
public:
    explicit ModuleSoundPlayer(QString modulePath);
    ~ModuleSoundPlayer() override;

    // The module where the application installs it.
    [[nodiscard]] static QString installedModule()
    {
        return ProgramModule::installed(QStringLiteral("tarvo-sound.so"));
    }

    void playPaymentSound() override;

    [[nodiscard]] bool isModuleLoaded() const { return m_module.isLoaded(); }

private:
    // The module's player, loading the module the first time; null when it cannot load.
    SoundPlayer *loaded();

    ProgramModule m_module;
    bool m_created = false;
    std::unique_ptr<SoundPlayer> m_loaded;
};
