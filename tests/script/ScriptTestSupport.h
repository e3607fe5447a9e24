#pragma once
// Shared pieces of the script tests: a temporary folder of script files, a
// message-box hook that records every box, and helpers to run Lua text.

#include <gtest/gtest.h>
#include <lua.hpp>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/OS_Events.h"
#include "os/OS_MessageBox.h"

namespace ScriptTest {

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pyrdon_script_XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Writes the file and returns its engine path (backslashes).
    std::string Write(const std::string& name, const std::string& contents) const {
        std::ofstream(std::filesystem::path(m_path) / name, std::ios::binary) << contents;
        return EnginePath(name);
    }
    std::string EnginePath(const std::string& name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

// Records boxes and answers OK; nothing ever blocks on a dialog.
class BoxRecorder {
public:
    BoxRecorder() {
        OS::SetMessageBoxHook([this](const OS::MessageBoxRequest& request) {
            boxes.push_back(request);
            return OS::kMessageBoxOK;
        });
        OS::FlushEvents();
    }
    ~BoxRecorder() {
        OS::SetMessageBoxHook([](const OS::MessageBoxRequest&) { return OS::kMessageBoxFailed; });
        OS::FlushEvents();
    }
    std::vector<OS::MessageBoxRequest> boxes;
};

// Whether the quit event is queued (taking the queue's events).
inline bool QuitQueued() { return !OS::PumpEvents(); }

// Runs Lua text on the state in protected mode; "" or the error message.
inline std::string RunLua(lua_State* state, const std::string& text) {
    if (luaL_loadstring(state, text.c_str()) != 0 || lua_pcall(state, 0, 0, 0) != 0) {
        std::string message = lua_tostring(state, -1) ? lua_tostring(state, -1) : "?";
        lua_pop(state, 1);
        return message;
    }
    return std::string();
}

// The global as a string ("nil" when unset).
inline std::string Global(lua_State* state, const char* name) {
    lua_getglobal(state, name);
    std::string value = lua_isnil(state, -1) ? "nil" : (lua_tostring(state, -1) ? lua_tostring(state, -1) : "?");
    lua_pop(state, 1);
    return value;
}

}  // namespace ScriptTest
