#pragma once
// Scripts of the framework's tests: files written into the scripts folder
// beside the test program (removed when the test ends), the shared global
// "Record" through which scripts report to the test, and a game object whose
// script flag a test sets, as saved data, network data or a prototype would.

#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/Brimwork_GameObject.h"
#include "os/OS_Events.h"
#include "pal/PAL_FileSystem.h"
#include "script/Lua_ScriptEngine.h"

namespace FrameworkTest {

class ScriptedObject : public Brimwork::GameObject {
public:
    void EnableScript(bool enabled) { m_scriptEnabled = enabled; }
};

// What the scripts report through the shared global "Record", each call one
// entry of its arguments joined by spaces.
inline std::vector<std::string>& Records() {
    static std::vector<std::string> records;
    return records;
}

inline int RecordFromScript(lua_State* state) {
    std::string entry;
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (i > 1) entry += " ";
        entry += lua_tostring(state, i) ? lua_tostring(state, i) : "?";
    }
    Records().push_back(entry);
    return 0;
}

// Scripts of a test in the program's scripts folder under names of this
// process; each test removes what it wrote.
class ScriptFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        OS::FlushEvents();
        Records().clear();
        lua_register(Script::GetMainState(), "Record", &RecordFromScript);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const std::string& path : m_written) std::filesystem::remove(path, ignored);
        OS::FlushEvents();
    }

    static std::string Folder() { return PAL::GetExecutableDirectory().ToStd() + "/Resources/Scripts/"; }

    // Writes the script and answers the name a script method takes.
    std::string WriteScript(const std::string& stem, const std::string& text) {
        const std::string name = stem + "_" + std::to_string(getpid()) + ".lua";
        WriteFile(Folder() + name, text);
        return name;
    }
    void WriteFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        m_written.push_back(path);
    }

    std::vector<std::string> m_written;
};

}  // namespace FrameworkTest
