#include "game/objects/MyGame_Spawn.h"

#include <cmath>
#include <cstdlib>

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_Sound.h"
#include "framework/Brimwork_Text.h"
#include "game/objects/MyGame_GetObjectByName.h"

namespace GameSpawn {

namespace {
// Which layer of a level holds the play objects.
constexpr uint32_t PLAY_LAYER = 1;

int32_t Truncate(float value) {
    // Outside the int32 range (or NaN) a distance is simply "far".
    if (!(std::fabs(value) < 2.0e9f)) return INT32_MAX;
    return static_cast<int32_t>(std::trunc(value));
}
}  // namespace

Offset TruncatedOffset(const Brimwork::GameObject& self, const Brimwork::GameObject& other) {
    const Math::Vector2D& own = self.GetPosition();
    const Math::Vector2D& theirs = other.GetPosition();
    return {Truncate(std::trunc(own.x) - theirs.x), Truncate(std::trunc(theirs.y) - own.y)};
}

bool IsWithin(const Offset& offset, int32_t rangeX, int32_t rangeY) {
    // Compared in 64 bits: the "far" value has no negative.
    return std::llabs(offset.dx) <= rangeX && std::llabs(offset.dy) <= rangeY;
}

Brimwork::Layer* PlayLayer() {
    const Brimwork::Game* game = Brimwork::Game::GetInstance();
    Brimwork::Level* level = game ? game->GetCurrentLevel() : nullptr;
    return level ? level->GetLayer(PLAY_LAYER) : nullptr;
}

Brimwork::GameObject* ClonePrototype(const Brimwork::GameObject* prototype, const Core::String& name,
                                     const Math::Vector2D& position) {
    if (!prototype) return nullptr;
    Core::Object* made = const_cast<Brimwork::GameObject*>(prototype)->CreateInstance();
    auto* clone = dynamic_cast<Brimwork::GameObject*>(made);
    if (!clone) {
        if (made) Core::SmartPointer<Core::Object> drop(made);
        return nullptr;
    }
    clone->SetName(name);
    clone->SetOldPosition(position);
    clone->SetPosition(position);
    return clone;
}

bool AddToPlayLayer(Brimwork::GameObject* clone) {
    if (!clone) return false;
    // Held across the call: a layer that refuses the clone leaves it to us.
    Core::SmartPointer<Brimwork::GameObject> hold(clone);
    Brimwork::Layer* layer = PlayLayer();
    if (!layer) return false;
    layer->AddGameObject(clone, false, nullptr);
    return clone->GetLayer() == layer;
}

Brimwork::GameObject* FireShot(const Brimwork::GameObject* prototype, const Math::Vector2D& position,
                               const Math::Vector2D& direction, float speed) {
    Brimwork::GameObject* shot = ClonePrototype(prototype, SHOT_NAME, position);
    if (!shot) return nullptr;
    shot->SetVisible(true);
    shot->SetDirection(direction.x, direction.y);
    shot->SetVelocity(direction * speed);
    return AddToPlayLayer(shot) ? shot : nullptr;
}

Brimwork::GameObject* FireAt(const Brimwork::GameObject* prototype, const Math::Vector2D& position,
                             const Math::Vector2D& target, float speed) {
    Math::Vector2D direction = target - position;
    direction.Normalize();
    return FireShot(prototype, position, direction, speed);
}

void DestroyCaption(const Core::String& name) {
    if (Brimwork::Text* caption = GetObjectByName<Brimwork::Text>(name)) caption->Destroy();
}

Brimwork::GameObject* PlayEffect(const char* file, float volume, float lifeTime) {
    const Brimwork::Game* game = Brimwork::Game::GetInstance();
    if (!game || !PlayLayer()) return nullptr;
    const Core::String path = game->GetDirectory() + "\\Resources\\Sounds\\" + file;
    auto* sound = CORE_NEW Brimwork::Sound(path, Brimwork::Sound::MODE_LISTENER_RELATIVE, 10.0f, false, 0.0f, false);
    sound->SetName("sound1");
    sound->SetPosition(Math::Vector2D(0.0f, 0.0f));
    sound->Play(true);
    sound->SetVolume(volume);
    sound->SetPitch(1.0f);
    sound->SetLifeTime(lifeTime);
    return AddToPlayLayer(sound) ? sound : nullptr;
}

// -------------------------------------------- player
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
