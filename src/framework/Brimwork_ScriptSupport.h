#pragma once
// Argument handling shared by the framework's script bindings, and the calls
// of script hooks (a private header: only the framework's own files include
// it). Bindings read their first
// argument at stack index 1; one given fewer arguments than it needs does
// nothing and returns no result.

#include <lua.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Core_String.h"
#include "framework/Brimwork_ManagedObjects.h"
#include "math/Math_Color.h"
#include "math/Math_ScriptValues.h"
#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

class LuaScript;

namespace Brimwork::ScriptSupport {

inline bool HasArguments(lua_State* state, int count) { return lua_gettop(state) >= count; }

// The string (or number as text) at index; false when there is none.
inline bool ReadString(lua_State* state, int index, Core::String& text) {
    if (lua_gettop(state) < index || !lua_isstring(state, index)) return false;
    size_t length = 0;
    const char* bytes = lua_tolstring(state, index, &length);
    text.assign(bytes, length);
    return true;
}

// The number at index; false when there is none or it is not a number.
inline bool ReadNumber(lua_State* state, int index, float& value) {
    if (lua_gettop(state) < index || lua_type(state, index) != LUA_TNUMBER) return false;
    value = static_cast<float>(lua_tonumber(state, index));
    return true;
}

// The checked forms: an argument of the wrong type raises the script
// library's argument error. Callers make sure the argument is there
// (CheckString answers false when it is missing).
inline bool CheckString(lua_State* state, int index, Core::String& text) {
    if (lua_gettop(state) < index) return false;
    size_t length = 0;
    const char* bytes = luaL_checklstring(state, index, &length);
    text.assign(bytes, length);
    return true;
}

inline float CheckFloat(lua_State* state, int index) { return static_cast<float>(luaL_checknumber(state, index)); }

// Truncated towards zero, as the script library makes integers.
inline int32_t CheckInt32(lua_State* state, int index) { return Script::ToInt32(luaL_checknumber(state, index)); }

// An object through its own PushToLua, or nil.
template <class T>
int PushObjectOrNil(lua_State* state, T* object) {
    luaL_checkstack(state, 4, "no room for the result");
    if (object) return object->PushToLua(state);
    lua_pushnil(state);
    return 1;
}

// The "AddManagedObject" row of every holder (game, level, game object,
// emitter): an engine object and its name, which the holder keeps and
// deletes when it goes. Needs both arguments and an object first; an object
// the holder must not delete (ManagedObjects::Refusal) raises a Lua error. A
// value that owned its object (a clone made for the script) gives the
// ownership up: the holder alone deletes the object, the collector no longer
// does.
template <class Holder>
int32_t AddManagedObjectRow(lua_State* state, Holder& holder) {
    if (lua_gettop(state) < 2) return 0;
    Core::Object* object = Script::ToObject<Core::Object>(state, 1);
    if (!object || !lua_isstring(state, 2)) return 0;
    // Raised before the name exists: the error unwinds this frame without
    // running its destructors.
    if (const char* refusal = ManagedObjects::Refusal(holder, *object)) return luaL_error(state, "%s", refusal);
    Core::String name;
    ReadString(state, 2, name);
    holder.AddManagedObject(object, name);
    if (ManagedObjects::IsManaged(object)) Script::Disown(state, 1);
    return 0;
}

// A list argument for an index or a name: a number is an index truncated
// towards zero (negative ones name nothing), anything else a name.
struct IndexOrName {
    bool byIndex = false;
    int32_t index = -1;
    Core::String name;
};

inline bool ReadIndexOrName(lua_State* state, int index, IndexOrName& result) {
    if (lua_gettop(state) < index) return false;
    if (lua_type(state, index) == LUA_TNUMBER) {
        result.byIndex = true;
        result.index = Script::ToInt32(lua_tonumber(state, index));
        return true;
    }
    return ReadString(state, index, result.name);
}

// The entry of a list named by an index or a name (GetName of the entry);
// null when there is none.
template <class List>
auto FindByIndexOrName(const List& list, const IndexOrName& which) -> decltype(list[0].Get()) {
    if (which.byIndex) {
        if (which.index < 0 || static_cast<size_t>(which.index) >= list.size()) return nullptr;
        return list[static_cast<size_t>(which.index)].Get();
    }
    for (const auto& entry : list) {
        if (entry && entry->GetName() == which.name) return entry.Get();
    }
    return nullptr;
}

// A colour setter's argument: a table first, the colour read from the last
// argument; false when argument 1 is not a table.
inline bool ReadColorArgument(lua_State* state, Math::Color& color) {
    if (lua_gettop(state) < 1 || !lua_istable(state, 1)) return false;
    color = LuaToColor(state, lua_gettop(state));
    return true;
}

inline int PushColorResult(lua_State* state, const Math::Color& color) {
    luaL_checkstack(state, 4, "no room for a colour");
    PushColor(state, color);
    return 1;
}

inline int PushString(lua_State* state, const Core::String& text) {
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

inline int PushNumber(lua_State* state, lua_Number value) {
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushnumber(state, value);
    return 1;
}

inline int PushBoolean(lua_State* state, bool value) {
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushboolean(state, value);
    return 1;
}

// A new table {1 = object, 2 = object, ...} of the objects' script forms.
template <class T>
int PushObjectList(lua_State* state, const std::vector<T*>& objects) {
    luaL_checkstack(state, 4, "no room for a list");
    lua_createtable(state, static_cast<int>(objects.size()), 0);
    const int table = lua_gettop(state);
    int key = 1;
    for (T* object : objects) {
        if (!object || object->PushToLua(state) != 1) continue;
        lua_rawseti(state, table, key++);
    }
    return 1;
}

// Pushes a hook's arguments onto the script's stack and returns their number.
using PushHookArguments = Script::PushArguments;

// Calls the global function of a running script, with the arguments that
// pushArguments (when given) leaves on the script's stack; a function the
// script lacks, or an error it raises, changes nothing.
void CallScriptFunction(LuaScript* script, const char* name, PushHookArguments pushArguments = nullptr,
                        const void* context = nullptr);
// The same with one argument: a number, or an engine object (its own script
// form).
void CallScriptFunction(LuaScript* script, const char* name, float argument);
void CallScriptFunction(LuaScript* script, const char* name, Core::Object* argument);

// The generic call of a script method "ObjectFunction" on the holder's script
// (caller's argument 1 the function name, argument 2 the result count, the
// rest the arguments): the arguments cross to the script, the function runs
// protected, its results cross back. Nothing without a running script or a
// function of that name, or when the call fails; past the bound on nested
// calls into scripts the bound's error is raised in the caller.
int32_t CallObjectFunction(lua_State* caller, LuaScript* script);

}  // namespace Brimwork::ScriptSupport
