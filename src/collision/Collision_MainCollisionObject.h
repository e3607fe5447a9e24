#pragma once
// The common part of every collision object (dynamic objects, static circles
// and line segments, tile maps): its kind and the game object it belongs to.
// The engine and its layers address objects through it.

#include <cstdint>

#include "collision/Collision_Id.h"
#include "core/Core_Object.h"

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Collision2D {

class MainCollisionObject : public Core::Base {
public:
    MainCollisionObject() = default;
    MainCollisionObject(const MainCollisionObject&) = default;
    MainCollisionObject& operator=(const MainCollisionObject&) = default;
    // Objects are deleted through their own class; the virtual destructor
    // keeps a deletion through this part sound as well.
    virtual ~MainCollisionObject() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state) = 0;

    // The owner is not owned: the game object removes its collision object
    // before it goes.
    void SetOwner(Core::Object* newOwner) { owner = newOwner; }
    Core::Object* GetOwner() const { return owner; }
    int32_t GetKind() const { return kind; }

    // The kind, 4 bytes. Loading clears the owner.
    void Save(Core::File& file) const;
    void Load(Core::File& file);

    int32_t kind = KIND_UNSET;
    Core::Object* owner = nullptr;
};

// Z collision values are 0 to 254: the can-collide tables have 255 entries.
inline uint8_t StoredZCollision(uint32_t z) {
    const uint8_t low = static_cast<uint8_t>(z & 0xFFu);
    return low == 255 ? 254 : low;
}

}  // namespace Collision2D
