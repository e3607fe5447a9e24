#include "script/Lua_ScriptCall.h"

#include <cstdint>
#include <cstring>

namespace Script {

const char* const CALL_DEPTH_ERROR = "stack overflow (calls into scripts nested too deep)";

namespace {

// Scripts run on the main thread only, so one counter serves every thread.
int32_t g_callDepth = 0;
// The frame of the outermost call now running.
uintptr_t g_stackBase = 0;

// The library's own bound on nested C calls of one thread, which the calls of
// a few threads reach before the engine's bound.
bool IsCStackOverflow(lua_State* state, int index) {
    static const char suffix[] = "C stack overflow";
    constexpr size_t suffixLength = sizeof(suffix) - 1;
    if (lua_type(state, index) != LUA_TSTRING) return false;
    size_t length = 0;
    const char* message = lua_tolstring(state, index, &length);
    return length >= suffixLength && std::strcmp(message + length - suffixLength, suffix) == 0;
}

// The C function every call runs behind. The script library refuses a yield
// across a C call, so a script that yields here gets an error where it
// yields, and its thread is never left suspended inside the engine.
int CallBehindC(lua_State* state) {
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

int LookUpGlobal(lua_State* state) {
    lua_gettable(state, LUA_GLOBALSINDEX);
    return 1;
}

struct GlobalCall {
    const char* name;
    int nresults;
    PushArguments pushArguments;
    const void* context;
    bool absent;
};

// Arguments: the call, then the values passed first. A lookup that raises
// finds no function, unless what stopped it is the bound on nested calls,
// which the lookup may reach before the call would.
int CallGlobalBody(lua_State* state) {
    auto* call = static_cast<GlobalCall*>(lua_touserdata(state, 1));
    lua_remove(state, 1);
    luaL_checkstack(state, 3, "no room for a call");
    lua_pushcfunction(state, &LookUpGlobal);
    lua_pushstring(state, call->name);
    if (lua_pcall(state, 1, 1, 0) != 0) {
        if (IsCStackOverflow(state, -1)) return lua_error(state);
        call->absent = true;
        return 0;
    }
    if (!lua_isfunction(state, -1)) {
        call->absent = true;
        return 0;
    }
    lua_insert(state, 1);
    if (call->pushArguments) call->pushArguments(state, call->context);
    lua_call(state, lua_gettop(state) - 1, call->nresults);
    return call->nresults;
}

// Arguments: the name, the value.
int SetGlobalBody(lua_State* state) {
    lua_settable(state, LUA_GLOBALSINDEX);
    return 0;
}

struct Construction {
    const char* constructor;
    const char* const* fields;
    const lua_Number* values;
    int count;
};

int ConstructBody(lua_State* state) {
    const auto* construction = static_cast<const Construction*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    lua_getglobal(state, construction->constructor);
    lua_call(state, 0, 1);
    if (!lua_istable(state, 1)) return 0;
    for (int i = 0; i < construction->count; ++i) {
        lua_pushnumber(state, construction->values[i]);
        lua_setfield(state, 1, construction->fields[i]);
    }
    return 1;
}

// Runs a C function through Call with a light userdata as its first argument,
// before the nargs values on the top of the stack; -1, with those values
// taken, when the stack has no room for it.
int CallWithContext(lua_State* state, lua_CFunction body, const void* context, int nargs, int nresults) {
    if (!lua_checkstack(state, nresults + 3)) {
        lua_pop(state, nargs);
        return -1;
    }
    lua_pushcfunction(state, body);
    lua_insert(state, -(nargs + 1));
    lua_pushlightuserdata(state, const_cast<void*>(context));
    lua_insert(state, -(nargs + 1));
    return Call(state, nargs + 1, nresults);
}

}  // namespace

int32_t GetCallDepth() { return g_callDepth; }

int Call(lua_State* state, int nargs, int nresults) {
    // The stack grows down.
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (g_callDepth == 0) g_stackBase = here;
    const bool tooDeep = g_callDepth >= MAX_CALL_DEPTH || (here < g_stackBase && g_stackBase - here > MAX_CALL_STACK);
    if (tooDeep || !lua_checkstack(state, 1)) {
        lua_pop(state, nargs + 1);
        lua_pushstring(state, tooDeep ? CALL_DEPTH_ERROR : "stack overflow (no room for a call)");
        return LUA_ERRRUN;
    }
    lua_pushcfunction(state, &CallBehindC);
    lua_insert(state, -(nargs + 2));
    ++g_callDepth;
    const int status = lua_pcall(state, nargs + 1, nresults, 0);
    --g_callDepth;
    if (status != 0 && IsCStackOverflow(state, -1)) {
        // One error for either bound, so that every level sees the same.
        lua_pop(state, 1);
        lua_pushstring(state, CALL_DEPTH_ERROR);
    }
    return status;
}

bool IsCallDepthError(lua_State* state, int index) {
    return lua_type(state, index) == LUA_TSTRING && std::strcmp(lua_tostring(state, index), CALL_DEPTH_ERROR) == 0;
}

CallResult CallGlobal(lua_State* state, const char* name, int nargs, int nresults, PushArguments pushArguments,
                      const void* context) {
    if (!name) {
        lua_pop(state, nargs);
        return CALL_ABSENT;
    }
    GlobalCall call{name, nresults, pushArguments, context, false};
    const int status = CallWithContext(state, &CallGlobalBody, &call, nargs, nresults);
    if (status < 0) return CALL_ABSENT;
    if (status != 0) return CALL_FAILED;
    if (call.absent) {
        lua_pop(state, nresults);
        return CALL_ABSENT;
    }
    return CALL_DONE;
}

bool SetGlobal(lua_State* state, const char* name) {
    if (!name || !lua_checkstack(state, 3)) {
        lua_pop(state, 1);
        return false;
    }
    lua_pushstring(state, name);
    lua_insert(state, -2);
    lua_pushcfunction(state, &SetGlobalBody);
    lua_insert(state, -3);
    if (Call(state, 2, 0) != 0) {
        lua_pop(state, 1);
        return false;
    }
    return true;
}

bool Construct(lua_State* state, const char* constructor, const char* const* fields, const lua_Number* values,
               int count) {
    const Construction construction{constructor, fields, values, fields && values ? count : 0};
    const int status = CallWithContext(state, &ConstructBody, &construction, 0, 1);
    if (status < 0) return false;
    if (status != 0 || !lua_istable(state, -1)) {
        lua_pop(state, 1);
        return false;
    }
    return true;
}

}  // namespace Script
