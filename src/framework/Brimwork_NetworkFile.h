#pragma once
// The buffer of every object message: a memory stream whose object form has
// no ids and no object table. An object travels as the byte 1, its class
// name and its creation block; none is the byte 0. Only game objects (and
// the classes derived from them) are created from it: a peer cannot make
// this program construct anything else.

#include "core/Core_File.h"

namespace Brimwork {

class GameObject;

class NetworkFile : public Core::MemoryFile {
public:
    NetworkFile() = default;
    // A copy of a received payload.
    NetworkFile(const void* bytes, int32_t count) : Core::MemoryFile(bytes, count) {}

    // The network form. A class that is not a game object, an unknown class
    // or a creation block the object refuses fails the stream and gives
    // null, with nothing left behind; the caller takes the first reference.
    Core::Object* ReadObject() override;
    virtual void WriteNetworkObject(GameObject* object);

    // Whether a peer may name the class: a registered game-object class.
    static bool IsNetworkClass(const char* className);
};

}  // namespace Brimwork
