/*
 * Runs Lua text on a given state and turns the outcome into a string. LuaState owns a fresh state
 * that the scripting engine prepares and that is closed with the object.
 */
#include "support/TestSupport_LuaState.h"

#include <lua.hpp>

#include "script/Lua_ScriptEngine.h"

namespace TestSupport {

std::string RunLua(lua_State* state, const std::string& text) {
    if (luaL_loadstring(state, text.c_str()) != 0 || lua_pcall(state, 0, 0, 0) != 0) {
        std::string message = lua_tostring(state, -1) ? lua_tostring(state, -1) : "?";
        // Only the message is removed. A successful run asks for no results, so the stack is left
        // as it was.
        lua_pop(state, 1);
        return message;
    }
    return std::string();
}

std::string EvalLua(lua_State* state, const std::string& chunk) {
    if (luaL_dostring(state, chunk.c_str()) != 0) {
        std::string error = lua_tostring(state, -1) ? lua_tostring(state, -1) : "?";
        // settop(0) empties the whole stack, including any values the caller pushed before.
        lua_settop(state, 0);
        return "error: " + error;
    }
    std::string result = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(not a string)";
    lua_settop(state, 0);
    return result;
}

std::string LuaGlobal(lua_State* state, const char* name) {
    lua_getglobal(state, name);
    std::string value = lua_isnil(state, -1) ? "nil" : (lua_tostring(state, -1) ? lua_tostring(state, -1) : "?");
    lua_pop(state, 1);
    return value;
}

LuaState::LuaState() : m_state(luaL_newstate()) { Script::PrepareState(m_state); }

LuaState::~LuaState() { lua_close(m_state); }

}  // namespace TestSupport
