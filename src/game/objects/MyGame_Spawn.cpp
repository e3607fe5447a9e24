#include "game/objects/MyGame_Spawn.h"

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_Sound.h"

namespace GameSpawn {

namespace {

// The game's effects: positional mode 0, intensity 10, not looping, no
// split, streamed.
constexpr int32_t SOUND_MODE = 0;
constexpr float SOUND_INTENSITY = 10.0f;

}  // namespace

Brimwork::Layer* CurrentLayer(uint32_t index) {
    Brimwork::Game* game = Brimwork::Game::GetInstance();
    Brimwork::Level* level = game ? game->GetCurrentLevel() : nullptr;
    if (!level || index >= static_cast<uint32_t>(level->GetLayersCount())) return nullptr;
    return level->GetLayer(index);
}

bool AddToLayer(Brimwork::GameObject* object, uint32_t layer) {
    if (!object) return false;
    Brimwork::Layer* target = CurrentLayer(layer);
    if (!target) {
        Core::SmartPointer<Brimwork::GameObject> drop(object);
        return false;
    }
    target->AddGameObject(object, false, nullptr);
    return true;
}

void PlaySoundEffect(const char* relativePath, float volume, float lifetime) {
    Brimwork::Game* game = Brimwork::Game::GetInstance();
    if (!game || !CurrentLayer(1)) return;
    auto* sound = CORE_NEW Brimwork::Sound(game->GetDirectory() + relativePath, SOUND_MODE, SOUND_INTENSITY, false,
                                           0.0f, false);
    sound->SetName("sound1");
    sound->SetPositionXY(0.0f, 0.0f);
    sound->Play(true);
    sound->SetVolume(volume);
    sound->SetPitch(1.0f);
    sound->SetLifeTime(lifetime);
    AddToLayer(sound, 1);
}

}  // namespace GameSpawn
