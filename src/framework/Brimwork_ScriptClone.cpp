#include "framework/Brimwork_ScriptClone.h"

#include <lua.hpp>

#include "framework/Brimwork_GameObject.h"
#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

int32_t PushScriptClone(lua_State* state, GameObject& prototype) {
    luaL_checkstack(state, 2, "no room for the clone");
    Core::SmartPointer<GameObject> clone(dynamic_cast<GameObject*>(prototype.CreateInstance()));
    if (!clone) {
        lua_pushnil(state);
        return 1;
    }
    LuaScript* script = clone->GetScriptEngine();
    LuaScript* code = prototype.GetScriptEngine();
    if (script && code) {
        // The clone's own script runs the prototype's code again, on the clone.
        lua_State* own = script->GetState();
        if (own && lua_checkstack(own, 1) && clone->PushToLua(own) == 1) {
            Script::SetGlobal(own, "self");
            script->LoadCompiled(code);
        }
    }
    if (clone->PushToLua(state) != 1) {
        lua_pushnil(state);
        return 1;
    }
    // The value keeps the clone alive until it is collected; a layer that
    // takes the clone holds its own reference.
    if (Script::ObjectUserdata* userdata = Script::ToObjectUserdata(state, -1)) {
        if (!userdata->release && userdata->object == static_cast<Core::Object*>(clone.Get())) {
            clone->AddReference();
            userdata->release = [](void* object) { static_cast<Core::Object*>(object)->ReleaseReference(); };
        }
    }
    return 1;
}

}  // namespace Brimwork
