#include "framework/Brimwork_ScriptClone.h"

#include <lua.hpp>

#include "framework/Brimwork_GameObject.h"

namespace Brimwork {

int32_t PushScriptClone(lua_State* state, GameObject& prototype) {  // filled in shortly
    (void)prototype;
    lua_pushnil(state);
    return 1;
}

}  // namespace Brimwork
