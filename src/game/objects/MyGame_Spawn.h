#pragma once
// What the game's objects do most often with one another: clone a named
// prototype of the current level and add the clone to one of its layers,
// play a short sound effect that removes itself after a while, measure
// distances in whole units as the enemies do, and fire the enemy shot.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Brimwork_GameObject.h"
#include "math/Math_Vector2D.h"

namespace GameSpawn {

// The layer of a level that holds the play objects and takes the spawns.
inline constexpr uint32_t PLAY_LAYER = 1;
// The name every enemy shot takes.
inline constexpr const char* SHOT_NAME = "CProj";

// The layer of the current level at index, or null.
Brimwork::Layer* CurrentLayer(uint32_t index);

// A clone of the prototype (reference count 0), of its class, or null.
template <class T>
T* Clone(T* prototype) {
    if (!prototype) return nullptr;
    Core::Object* copy = prototype->CreateInstance();
    if (T* typed = dynamic_cast<T*>(copy)) return typed;
    if (copy) {
        // Count 0: a reference taken and dropped frees it.
        Core::SmartPointer<Core::Object> drop(copy);
    }
    return nullptr;
}

// Adds the object to the current level's layer; an object the layer does
// not take (no such layer, or already placed or removed) is released again
// when nothing else holds it. Answers whether the layer took it; after false
// the pointer is not to be used.
bool AddToLayer(Brimwork::GameObject* object, uint32_t layer);

// A clone of the prototype renamed and placed (old position too), not yet
// in a layer: null without a prototype.
Brimwork::GameObject* ClonePrototype(const Brimwork::GameObject* prototype, const Core::String& name,
                                     const Math::Vector2D& position);

// The game's sound effect: the file under the game's directory, named
// "sound1" at (0, 0) in layer 1, played from the start with pitch 1.
void PlaySoundEffect(const char* relativePath, float volume, float lifetime);

// How far other is from self, as the enemies measure: dx = trunc(trunc(self.x)
// - other.x), dy = trunc(trunc(other.y) - self.y).
struct Offset {
    int32_t dx = 0;
    int32_t dy = 0;
};
Offset TruncatedOffset(const Brimwork::GameObject& self, const Brimwork::GameObject& other);
// Whether |dx| <= rangeX and |dy| <= rangeY.
bool IsWithin(const Offset& offset, int32_t rangeX, int32_t rangeY);

// An enemy shot: a visible clone of the projectile prototype named "CProj"
// at position, facing direction and moving at speed along it, added to
// layer 1. Null without a prototype.
Brimwork::GameObject* FireShot(const Brimwork::GameObject* prototype, const Math::Vector2D& position,
                               const Math::Vector2D& direction, float speed);
// An enemy shot from position straight at target (the direction left as
// it is when the two are closer than 0.0005).
Brimwork::GameObject* FireAt(const Brimwork::GameObject* prototype, const Math::Vector2D& position,
                             const Math::Vector2D& target, float speed);

// Destroys the first Text of that name in the current level, if any: the
// caption an enemy takes with it.
void DestroyCaption(const Core::String& name);

}  // namespace GameSpawn
