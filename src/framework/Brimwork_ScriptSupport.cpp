#include "framework/Brimwork_ScriptSupport.h"

#include <cstring>

#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptEngine.h"

namespace Brimwork::ScriptSupport {

namespace {

// More results than this cannot be meant; a larger count would only ask the
// stacks for room they cannot give.
constexpr int32_t MAX_FUNCTION_RESULTS = LUAI_MAXCSTACK / 2;

// Whether the value at index can cross to another stack without raising an
// error there: copying a point, vector or colour table reads its fields and
// raises an error on a field that is not a number, and the called script has
// no protected call left open to catch it. A table with a metatable could
// raise one from a metamethod; it does not cross.
bool CrossesSafely(lua_State* state, int index) {
    if (!lua_istable(state, index)) return true;
    if (lua_getmetatable(state, index)) {
        lua_pop(state, 1);
        return false;
    }
    lua_getfield(state, index, "className");
    const char* name = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : "";
    const bool color = std::strcmp(name, "Color") == 0;
    const bool point = std::strcmp(name, "Point2D") == 0 || std::strcmp(name, "Vector2D") == 0;
    lua_pop(state, 1);
    if (!color && !point) return true;
    static const char* const pointFields[] = {"X", "Y", nullptr};
    static const char* const colorFields[] = {"R", "G", "B", "A", nullptr};
    for (const char* const* field = color ? colorFields : pointFields; *field; ++field) {
        lua_getfield(state, index, *field);
        const bool number = lua_isnumber(state, -1) != 0;
        lua_pop(state, 1);
        if (!number) return false;
    }
    return true;
}

}  // namespace

void CallScriptFunction(LuaScript* script, const char* name, PushHookArguments pushArguments, const void* context) {
    if (!script || script->IsIdle()) return;
    lua_State* state = script->GetState();
    if (!state || !lua_checkstack(state, 8)) return;
    const int base = lua_gettop(state);
    Script::CallGlobal(state, name, 0, 0, pushArguments, context);  // an error is ignored
    lua_settop(state, base);
}

void CallScriptFunction(LuaScript* script, const char* name, float argument) {
    const auto push = [](lua_State* state, const void* context) -> int32_t {
        lua_pushnumber(state, *static_cast<const float*>(context));
        return 1;
    };
    CallScriptFunction(script, name, push, &argument);
}

void CallScriptFunction(LuaScript* script, const char* name, Core::Object* argument) {
    const auto push = [](lua_State* state, const void* context) -> int32_t {
        auto* object = static_cast<Core::Object*>(const_cast<void*>(context));
        return object ? object->PushToLua(state) : 0;
    };
    CallScriptFunction(script, name, push, argument);
}

namespace {

// The call of CallObjectFunction: the number of results pushed onto the
// caller, or -1 with an error value on the caller's top that must be raised
// there (the caller's own values could not be read, or the calls nested past
// their bound, which unwinds every level back to the first caller).
int32_t CallInto(lua_State* caller, LuaScript* script) {
    Core::String name;
    if (!ReadString(caller, 1, name)) return 0;
    if (!script || script->IsIdle()) return 0;
    int32_t results = 0;
    if (lua_gettop(caller) >= 2 && lua_type(caller, 2) == LUA_TNUMBER) results = Script::ToInt32(lua_tonumber(caller, 2));
    if (results < 0 || results > MAX_FUNCTION_RESULTS) return 0;
    lua_State* called = script->GetState();
    if (!called || !lua_checkstack(called, results + 8) || !lua_checkstack(caller, results + 8)) return 0;
    if (Script::GetCallDepth() >= Script::MAX_CALL_DEPTH) {
        lua_pushstring(caller, Script::CALL_DEPTH_ERROR);
        return -1;
    }
    const int base = lua_gettop(called);
    int32_t arguments = 0;
    if (called == caller) {
        // A script calling a function of its own: the arguments are already
        // on this stack.
        for (int i = 3; i <= base; ++i) lua_pushvalue(called, i);
        arguments = base > 2 ? base - 2 : 0;
    } else {
        arguments = CopyLuaValuesProtected(caller, called, 1, 0);
        if (arguments < 0) return -1;
    }
    const Script::CallResult result = Script::CallGlobal(called, name.c_str(), arguments, results);
    if (result != Script::CALL_DONE) {
        const bool tooDeep = result == Script::CALL_FAILED && Script::IsCallDepthError(called, -1);
        lua_settop(called, base);
        if (!tooDeep) return 0;
        lua_pushstring(caller, Script::CALL_DEPTH_ERROR);
        return -1;
    }
    if (called == caller) return results;
    for (int i = lua_gettop(called) - results + 1; i <= lua_gettop(called); ++i) {
        if (!CrossesSafely(called, i)) {
            lua_settop(called, base);
            return 0;
        }
    }
    const int32_t pushed = results > 0 ? CopyLuaValues(called, caller, 0, results) : 0;
    lua_settop(called, base);
    return pushed;
}

}  // namespace

int32_t CallObjectFunction(lua_State* caller, LuaScript* script) {
    const int32_t pushed = CallInto(caller, script);
    // Raised here, where nothing of the call is left to clean up.
    return pushed < 0 ? lua_error(caller) : pushed;
}

}  // namespace Brimwork::ScriptSupport
