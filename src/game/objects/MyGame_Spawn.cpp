/*
 * Implements the spawn helpers against the current level of the game instance. A clone is named
 * and placed by ClonePrototype and only then handed to AddToLayer, so a clone the layer refuses is
 * released there. Distances are truncated to whole units, and anything too large, or NaN, becomes
 * INT32_MAX so that IsWithin counts it out of range.
 */
#include "game/objects/MyGame_Spawn.h"

#include <cmath>
#include <cstdlib>

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_Sound.h"
#include "framework/Brimwork_Text.h"
#include "game/objects/MyGame_GetObjectByName.h"

namespace GameSpawn {

namespace {

// The game's effects: positional mode 0, intensity 10, not looping, no
// split, streamed.
constexpr int32_t SOUND_MODE = 0;
constexpr float SOUND_INTENSITY = 10.0f;

// -12.7 gives -12. Anything from 2.0e9 up in size, and NaN (for which the comparison is false),
// gives INT32_MAX.
int32_t Truncate(float value) {
    // Outside the int32 range (or NaN) a distance is simply "far".
    if (!(std::fabs(value) < 2.0e9f)) return INT32_MAX;
    return static_cast<int32_t>(std::trunc(value));
}

}  // namespace

// Null when there is no game, no current level, or an index at or past the layer count.
Brimwork::Layer* CurrentLayer(uint32_t index) {
    Brimwork::Game* game = Brimwork::Game::GetInstance();
    Brimwork::Level* level = game ? game->GetCurrentLevel() : nullptr;
    if (!level || index >= static_cast<uint32_t>(level->GetLayersCount())) return nullptr;
    return level->GetLayer(index);
}

bool AddToLayer(Brimwork::GameObject* object, uint32_t layer) {
    if (!object) return false;
    // Held across the call: what the layer does not take goes with it.
    Core::SmartPointer<Brimwork::GameObject> hold(object);
    Brimwork::Layer* target = CurrentLayer(layer);
    if (!target) return false;
    target->AddGameObject(object, false, nullptr);
    // AddGameObject's answer is not used. The layer took the object only if the object now reports
    // that layer.
    return object->GetLayer() == target;
}

Brimwork::GameObject* ClonePrototype(const Brimwork::GameObject* prototype, const Core::String& name,
                                     const Math::Vector2D& position) {
    // Cloning reads the prototype only.
    Brimwork::GameObject* clone = Clone(const_cast<Brimwork::GameObject*>(prototype));
    if (!clone) return nullptr;
    clone->SetName(name);
    clone->SetOldPosition(position);
    // Both positions are set, so the clone's previous and current place agree when it appears.
    clone->SetPosition(position);
    return clone;
}

void PlaySoundEffect(const char* relativePath, float volume, float lifetime) {
    Brimwork::Game* game = Brimwork::Game::GetInstance();
    // Without a game or a layer 1, no sound is made, since AddToLayer would only drop it.
    if (!game || !CurrentLayer(1)) return;
    auto* sound = CORE_NEW Brimwork::Sound(game->GetDirectory() + relativePath, SOUND_MODE, SOUND_INTENSITY, false,
                                           0.0f, false);
    sound->SetName("sound1");
    sound->SetPositionXY(0.0f, 0.0f);
    sound->Play(true);
    sound->SetVolume(volume);
    sound->SetPitch(1.0f);
    sound->SetLifeTime(lifetime);
    // The answer is ignored: a sound the layer refuses is released inside AddToLayer.
    AddToLayer(sound, 1);
}

Offset TruncatedOffset(const Brimwork::GameObject& self, const Brimwork::GameObject& other) {
    const Math::Vector2D& own = self.GetPosition();
    const Math::Vector2D& theirs = other.GetPosition();
    // The order is mixed: x is self minus other, y is other minus self. For self (100.6, 50) and
    // other (40.2, 80.9), dx = trunc(100 - 40.2) = 59 and dy = trunc(80 - 50) = 30.
    return {Truncate(std::trunc(own.x) - theirs.x), Truncate(std::trunc(theirs.y) - own.y)};
}

// An offset equal to the range on either axis still counts as within.
bool IsWithin(const Offset& offset, int32_t rangeX, int32_t rangeY) {
    // Compared in 64 bits: the "far" value has no negative.
    return std::llabs(offset.dx) <= rangeX && std::llabs(offset.dy) <= rangeY;
}

Brimwork::GameObject* FireShot(const Brimwork::GameObject* prototype, const Math::Vector2D& position,
                               const Math::Vector2D& direction, float speed) {
    Brimwork::GameObject* shot = ClonePrototype(prototype, SHOT_NAME, position);
    if (!shot) return nullptr;
    shot->SetVisible(true);
    shot->SetDirection(direction.x, direction.y);
    shot->SetVelocity(direction * speed);
    // The shot is returned only once layer 1 holds it. Otherwise the result is null, as the shot
    // may already be freed.
    return AddToLayer(shot, PLAY_LAYER) ? shot : nullptr;
}

Brimwork::GameObject* FireAt(const Brimwork::GameObject* prototype, const Math::Vector2D& position,
                             const Math::Vector2D& target, float speed) {
    // The direction is target minus position, so a target to the left gives a negative x velocity.
    Math::Vector2D direction = target - position;
    direction.Normalize();
    return FireShot(prototype, position, direction, speed);
}

void DestroyCaption(const Core::String& name) {
    if (Brimwork::Text* caption = GetObjectByName<Brimwork::Text>(name)) caption->Destroy();
}

}  // namespace GameSpawn
