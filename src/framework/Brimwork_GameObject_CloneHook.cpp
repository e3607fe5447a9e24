#include <lua.hpp>

#include "framework/Brimwork_GameObject.h"
#include "script/Lua_ScriptEngine.h"

namespace Brimwork {

void GameObject::CallOnClone(GameObject* argument) {
    // A clone's own script gets its code only after construction, so a
    // clone finds a running script here only in a script's own set-up.
    if (!m_scriptEnabled || !m_script || m_script->IsIdle() || !argument) return;
    lua_State* state = m_script->GetState();
    if (!state || !lua_checkstack(state, 2)) return;
    lua_getglobal(state, "OnClone");
    if (!lua_isfunction(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    if (argument->PushToLua(state) != 1) {
        lua_pop(state, 1);
        return;
    }
    if (lua_pcall(state, 1, 0, 0) != 0) lua_pop(state, 1);  // the error is ignored
}

}  // namespace Brimwork
