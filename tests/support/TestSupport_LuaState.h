#pragma once
// A Lua state of a test's own, prepared as the engine prepares its main state,
// and helpers that run Lua text on any state and read the answer as a string.

#include <string>

struct lua_State;

namespace TestSupport {

// Runs the text in protected mode: "" when it ran, else the error message.
std::string RunLua(lua_State* state, const std::string& text);
// Runs a chunk and returns its first result as a string ("(not a string)"
// when it is not one), or "error: " and the message; leaves the stack empty.
std::string EvalLua(lua_State* state, const std::string& chunk);
// The global as a string: "nil" when unset, "?" when not convertible.
std::string LuaGlobal(lua_State* state, const char* name);

class LuaState {
public:
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* Get() const { return m_state; }
    operator lua_State*() const { return m_state; }

    std::string Run(const std::string& text) const { return RunLua(m_state, text); }
    std::string Eval(const std::string& chunk) const { return EvalLua(m_state, chunk); }
    std::string Global(const char* name) const { return LuaGlobal(m_state, name); }

private:
    lua_State* m_state;
};

}  // namespace TestSupport
