#pragma once
// The background-music player of a level: the level steps it every frame
// after its layers and stops it when it unloads.

#include <cstdint>

#include "core/Core_Object.h"

namespace Brimwork {

class JukeBox : public Core::Object {
    CORE_DECLARE_OBJECT(JukeBox)
public:
    JukeBox() = default;

    int32_t PushToLua(lua_State* state) override;

    virtual void Update(float dt) { (void)dt; }
    virtual void StopMusic() {}
};

}  // namespace Brimwork
