// Script glue of the level: the "Level" methods.

#include <lua.hpp>

#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_Viewport.h"
#include "math/Math_ScriptValues.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// Binds each script method name to its member, closed by a null pair; the script names "GetLayer"
// and "GetViewport" go to LuaGetLayer and LuaGetViewport.
const Script::MethodRow<Level> s_methods[] = {
    {"ObjectFunction", &Level::ObjectFunction},
    {"AddManagedObject", &Level::AddManagedObject},
    {"SetName", &Level::SetName},
    {"GetName", &Level::GetName},
    {"AddLayer", &Level::AddLayer},
    {"GetLayersCount", &Level::GetLayersCount},
    {"GetLayer", &Level::LuaGetLayer},
    {"AddViewport", &Level::AddViewport},
    {"RemoveViewport", &Level::RemoveViewport},
    {"GetViewportsCount", &Level::GetViewportsCount},
    {"GetViewport", &Level::LuaGetViewport},
    {"CreateJukeBox", &Level::CreateJukeBox},
    {"GetJukeBox", &Level::GetJukeBox},
    {"SetClearBackBuffer", &Level::SetClearBackBuffer},
    {"GetClearBackBuffer", &Level::GetClearBackBuffer},
    {"SetClearColor", &Level::SetClearColor},
    {"GetClearColor", &Level::GetClearColor},
    {"GetGameObjects", &Level::GetGameObjects},
    {"GetGameObjectsByName", &Level::GetGameObjectsByName},
    {"SetScript", &Level::SetScript},
    {"RunScript", &Level::RunScript},
    {nullptr, nullptr},
};
// Adding or removing a row means changing this count too, or the build stops here.
static_assert(std::size(s_methods) == 22, "the Level table has 21 rows and its end");
// Registered under "Level", the same type name PushToLua passes, so a level pushed to a script can
// call the rows above.
Script::ScriptTable<Level> s_table("Level", s_methods);

}  // namespace

int32_t Level::PushToLua(lua_State* state) { return Script::PushObject<Level>(state, this, "Level"); }

// Passes the level's own script instance, which stays null until AttachScript has run.
int32_t Level::ObjectFunction(lua_State* state) { return CallObjectFunction(state, m_script); }

int32_t Level::AddManagedObject(lua_State* state) { return AddManagedObjectRow(state, *this); }

int32_t Level::SetName(lua_State* state) {
    Core::String name;
    // A missing or non-string argument leaves the name as it was; the method returns no values
    // either way.
    if (ReadString(state, 1, name)) SetName(name);
    return 0;
}

int32_t Level::GetName(lua_State* state) { return PushString(state, m_name); }

int32_t Level::AddLayer(lua_State* state) {
    // A first argument that does not convert to a Layer is dropped without an error.
    if (Layer* layer = Script::ToObject<Layer>(state, 1)) AddLayer(layer);
    return 0;
}

int32_t Level::GetLayersCount(lua_State* state) { return PushNumber(state, GetLayersCount()); }

int32_t Level::LuaGetLayer(lua_State* state) {
    IndexOrName which;
    // Takes either an index or a name; when the argument fits neither, or nothing matches, no
    // value is returned and the script reads nil.
    if (!ReadIndexOrName(state, 1, which)) return 0;
    Layer* found = FindByIndexOrName(m_layers, which);
    return found ? found->PushToLua(state) : 0;
}

int32_t Level::AddViewport(lua_State* state) {
    if (Viewport* viewport = Script::ToObject<Viewport>(state, 1)) AddViewport(viewport);
    return 0;
}

int32_t Level::RemoveViewport(lua_State* state) {
    if (Viewport* viewport = Script::ToObject<Viewport>(state, 1)) RemoveViewport(viewport);
    return 0;
}

int32_t Level::GetViewportsCount(lua_State* state) { return PushNumber(state, GetViewportsCount()); }

int32_t Level::LuaGetViewport(lua_State* state) {
    IndexOrName which;
    if (!ReadIndexOrName(state, 1, which)) return 0;
    Viewport* found = FindByIndexOrName(m_viewports, which);
    return found ? found->PushToLua(state) : 0;
}

int32_t Level::CreateJukeBox(lua_State* state) {
    // Creates nothing itself: it installs a jukebox the script already built, and SetJukeBox
    // releases the one held before.
    if (JukeBox* jukeBox = Script::ToObject<JukeBox>(state, 1)) SetJukeBox(jukeBox);
    return 0;
}

int32_t Level::GetJukeBox(lua_State* state) {
    if (m_jukeBox) return m_jukeBox->PushToLua(state);
    // Unlike the other getters this always returns one value, nil when there is no jukebox;
    // luaL_checkstack raises a script error if the stack cannot grow.
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushnil(state);
    return 1;
}

int32_t Level::SetClearBackBuffer(lua_State* state) {
    // Any value is accepted: lua_toboolean is false only for nil and false, so
    // SetClearBackBuffer(0) turns clearing on.
    if (HasArguments(state, 1)) m_clearBackBuffer = lua_toboolean(state, 1) != 0;
    return 0;
}

int32_t Level::GetClearBackBuffer(lua_State* state) { return PushBoolean(state, m_clearBackBuffer); }

int32_t Level::SetClearColor(lua_State* state) {
    ReadColorArgument(state, m_clearColor);
    return 0;
}

int32_t Level::GetClearColor(lua_State* state) { return PushColorResult(state, m_clearColor); }

int32_t Level::GetGameObjects(lua_State* state) {
    std::vector<GameObject*> objects;
    Core::String name;
    // With a string argument this acts as GetGameObjectsByName, so GetGameObjects("Enemy") lists
    // only those; with none it lists every live object.
    if (ReadString(state, 1, name))
        GetGameObjectsByName(name, objects);
    else
        GetGameObjects(objects);
    return PushObjectList(state, objects);
}

int32_t Level::GetGameObjectsByName(lua_State* state) {
    Core::String name;
    // Without a name this returns nothing, where GetGameObjects falls back to every object.
    if (!ReadString(state, 1, name)) return 0;
    std::vector<GameObject*> objects;
    GetGameObjectsByName(name, objects);
    return PushObjectList(state, objects);
}

int32_t Level::SetScript(lua_State* state) {
    Core::String name;
    // Only records the name; nothing is loaded until RunScript.
    if (ReadString(state, 1, name)) m_scriptName = name;
    return 0;
}

// Arguments are ignored; the script file named by SetScript is attached.
int32_t Level::RunScript(lua_State*) {
    AttachScript();
    return 0;
}

}  // namespace Brimwork
