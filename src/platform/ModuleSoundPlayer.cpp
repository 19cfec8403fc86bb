#include "platform/ModuleSoundPlayer.h"

namespace {
using CreateSoundPlayer = decltype(&tarvoCreateSoundPlayer);
}

ModuleSoundPlayer::ModuleSoundPlayer(QString modulePath)
    : m_module(std::move(modulePath))
{
}

// The module's player goes with this one; the module itself stays loaded for the run.
ModuleSoundPlayer::~ModuleSoundPlayer() = default;

SoundPlayer *ModuleSoundPlayer::loaded()
{
    if (m_created)
        return m_loaded.get();
    const auto create = reinterpret_cast<CreateSoundPlayer>(m_module.entry("tarvoCreateSoundPlayer"));
    if (!create)
        return nullptr;
    m_created = true;
    m_loaded.reset(create());
    return m_loaded.get();
}

void ModuleSoundPlayer::playPaymentSound()
{
    if (SoundPlayer *player = loaded())
        player->playPaymentSound();
}
