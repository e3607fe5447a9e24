#pragma once
// What the game's objects do most often with one another: clone a named
// prototype of the current level and add the clone to one of its layers,
// and play a short sound effect that removes itself after a while.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Brimwork_GameObject.h"

namespace GameSpawn {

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

// Adds the object to the current level's layer; without that layer the
// object is released again. Answers whether it was added.
bool AddToLayer(Brimwork::GameObject* object, uint32_t layer);

// The game's sound effect: the file under the game's directory, named
// "sound1" at (0, 0) in layer 1, played from the start with pitch 1.
void PlaySoundEffect(const char* relativePath, float volume, float lifetime);

}  // namespace GameSpawn
