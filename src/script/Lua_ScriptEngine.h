#pragma once
// Scripts of game objects, levels, emitters and GUI elements. Each LuaScript is
// a thread of one main Lua 5.1 state with a globals table of its own that falls
// back to the shared globals, so scripts of different objects do not see each
// other's variables. A script file is compiled once; further scripts of the
// same file load the compiled chunk instead of recompiling it.

#include <lua.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Script {

// The main state, made on first need: the standard libraries, math.random
// over the engine's generator, the Create* constructors of script values, and
// one registry metatable per scriptable class.
lua_State* GetMainState();

// Prepares any state as the main state is prepared (tests and tools use it for
// states of their own).
void PrepareState(lua_State* state);

}  // namespace Script

class LuaScript : public Core::Object {
public:
    // A new, idle script, appended to the script list.
    static LuaScript* Create();
    // Deletes a listed script and removes it from the list, keeping the order of
    // the others; an unlisted script (or null) is left alone.
    static void Destroy(LuaScript* script);
    // The first listed script whose source path equals path (exact comparison).
    static LuaScript* Find(std::string_view path);
    // Every live script, in order of creation.
    static const std::vector<LuaScript*>& GetScripts();

    // Compiles the file at path and runs its chunk on the script's thread; the
    // status of the run (0 when the chunk ran to its end). A null path does
    // nothing and returns 0.
    int32_t SetScript(const char* path);
    // The same for a script that outside data named (a network peer): a file
    // that does not open or compile is reported through the result (-1), the
    // script stays idle and the program goes on.
    int32_t SetScriptQuietly(const char* path);
    // Loads the file as a chunk onto the thread and keeps its compiled form. A
    // file that does not compile (or holds a precompiled chunk, which is
    // refused) shows the "Script Error" box with the message and asks the
    // program to quit; the message stays on the thread's stack.
    void Compile(const char* path);
    // The same without the box and the quit; false when nothing compiled
    // (the message is popped).
    bool CompileQuietly(const char* path);
    // Loads the template's compiled chunk (chunk name "loaded_chunk"), keeps a
    // copy of it and runs it; the status of the run.
    int32_t LoadCompiled(LuaScript* templateScript);
    // True until a chunk has been started.
    bool IsIdle() const { return m_started == 0; }

    // The script's own thread.
    lua_State* GetState() const { return m_thread; }
    const Core::String& GetSourcePath() const { return m_sourcePath; }
    const std::vector<char>& GetBytecode() const { return m_bytecode; }

    // lua_load's reader: hands the whole compiled chunk over at once.
    static const char* ChunkReader(lua_State* state, void* data, size_t* size);
    // lua_dump's writer: appends to the dump buffer.
    static int DumpWriter(lua_State* state, const void* bytes, size_t count, void* data);

    ~LuaScript() override;

private:
    LuaScript();

    int32_t Run();
    // Loads the file as a chunk onto the thread and keeps its compiled form;
    // on failure the status, with the message on the thread's stack.
    int32_t LoadAndKeep(const char* path);

    lua_State* m_thread;
    int m_threadReference;  // keeps the thread alive in the main state's registry
    int32_t m_started;
    std::vector<char> m_bytecode;
    Core::String m_sourcePath;
};
